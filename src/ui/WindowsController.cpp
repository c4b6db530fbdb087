/*
 * Keeps one window open at a time and a history for going back. OpenWindow closes the current
 * window and appends the new one; OnBack removes the last entry and reopens the one before it, or
 * MainWindow when none is left. Destroyed windows are dropped before the history is used.
 */
#include "ui/WindowsController.h"

#include <algorithm>

#include "common/ActionExtentions.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace ui {

void WindowsController::Awake() {
  Singleton<WindowsController>::Awake();
  // A duplicate must stop here, or it would switch off windows that the living controller has
  // open.
  if (IsDuplicate()) return;
  for (Window* w : world().FindObjectsOfType<Window>()) w->gameObject().SetActive(false);
}

void WindowsController::Start() {
  if (CurrentWindow()) return;  // someone opened a window before the first frame
  if (Window* main = MainWindow.Get()) {
    // The main window is made current without entering the history, so an empty history means
    // there is nothing to go back from.
    m_CurrentWindow = engine::Ref<Window>(main);
    main->Open();
  }
}

void WindowsController::DropDestroyed() {
  std::erase_if(WindowsHistory, [](const engine::Ref<Window>& w) { return !w || w->IsDestroying(); });
  if (Window* current = m_CurrentWindow.Get(); current && current->IsDestroying()) m_CurrentWindow = {};
}

bool WindowsController::HasWindowsHistory() {
  DropDestroyed();
  return !WindowsHistory.empty();
}

void WindowsController::OpenWindow(Window* window) {
  if (!window || window->IsDestroying()) {
    engine::Log::Warning("WindowsController.OpenWindow was given no window; nothing is opened");
    return;
  }
  DropDestroyed();
  // Reopening the current window would otherwise add a second entry and cost an extra back step.
  if (window == CurrentWindow()) return;
  CloseCurrent();
  WindowsHistory.emplace_back(window);
  m_CurrentWindow = engine::Ref<Window>(window);
  window->Open();
  // Makes the next Update ignore the back keys once, so the key press that opened a window cannot
  // also close it.
  HasNewWindowInFrame = true;
}

void WindowsController::OnBack(bool ignoreCustomBackAction) {
  DropDestroyed();
  Window* current = CurrentWindow();
  if (!ignoreCustomBackAction && current && current->CustomBackAction) {
    ActionExtentions::SafeInvoke(current->CustomBackAction);
    return;
  }
  // With history A, B, this removes B and A is reopened; the next back empties the history and
  // opens MainWindow.
  if (!WindowsHistory.empty()) WindowsHistory.pop_back();
  CloseCurrent();
  Window* next = WindowsHistory.empty() ? MainWindow.Get() : WindowsHistory.back().Get();
  if (next && next->IsDestroying()) next = nullptr;
  m_CurrentWindow = engine::Ref<Window>(next);
  if (next) next->Open();
}

void WindowsController::CloseCurrent() {
  Window* current = CurrentWindow();
  // Cleared before Close runs, so code called from there finds no current window.
  m_CurrentWindow = {};
  if (current && !current->IsDestroying()) current->Close();
}

void WindowsController::Update() {
  DropDestroyed();
  if (HasNewWindowInFrame) {
    HasNewWindowInFrame = false;
  } else {
    const engine::InputState& in = world().input();
    const bool back = in.GetKeyDown(engine::KeyCode::Escape) || in.GetKeyDown(engine::KeyCode::JoystickButton1);
    Window* current = CurrentWindow();
    if (back && current && current != MainWindow.Get()) OnBack(false);
  }
  if (engine::GameObject* button = BackButton.Get()) button->SetActive(!WindowsHistory.empty());
}

}  // namespace ui
