#pragma once
// WindowsController: the window system of a scene: the current window, the history of windows
// opened, the back keys and the on-screen back button.
//
// Contract:
// - OpenWindow(w): opening the current window does nothing; otherwise the current window is
//   closed, w is appended to the history (duplicates of earlier entries are allowed), made
//   current and opened, and the back keys are skipped in the next update. OpenWindow(none) is
//   ignored with a log line.
// - OnBack(ignoreCustomBackAction = false): a current window with a CustomBackAction runs it
//   instead (unless told to ignore it); otherwise the last history entry is dropped, the current
//   window closed, and the new last entry (or MainWindow when the history is empty) opened
//   without being appended again. With an empty history and no main window, nothing is
//   current afterwards.
// - Every frame: unless a window was opened since the last update, Escape or button 1 of the
//   first game controller going down, with a current window that is not MainWindow, calls
//   OnBack(false). BackButton (may be none) is active exactly while the history is not empty.
// - At creation the controller switches off every window active in the scene; before its first
//   frame it opens MainWindow (when set), only if no window is current by then. The main window
//   is never put into the history.
// - Windows destroyed by others leave the history (and stop being current) by themselves: the
//   history only ever holds living windows.
// - A single controller per game (the kit's Singleton base): a later one destroys itself; when
//   the instance is destroyed its slot is free for the next.

#include <vector>

#include "platform/engine/Ref.h"
#include "platform/kit/Singleton.h"
#include "ui/Window.h"

namespace ui {

class WindowsController : public kit::Singleton<WindowsController> {
 public:
  engine::Ref<Window> MainWindow;
  engine::Ref<engine::GameObject> BackButton;
  std::vector<engine::Ref<Window>> WindowsHistory;
  bool HasNewWindowInFrame = false;

  Window* CurrentWindow() const { return m_CurrentWindow.Get(); }
  bool HasWindowsHistory();

  void OpenWindow(Window* window);
  void OnBack(bool ignoreCustomBackAction = false);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void CloseCurrent();
  void DropDestroyed();

  engine::Ref<Window> m_CurrentWindow;
};

}  // namespace ui
