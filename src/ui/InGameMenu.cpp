/*
 * Runs the pause menu of a race. Show raises the blocker, opens the menu window and stops time;
 * the window's DisabledAction leads back to OnDisableMainMenu, which undoes this once no window is
 * left in the history. Restart and exit set the time scale back themselves before they load a
 * scene. All time changes pass through SetTimeScale, which leaves time running in multiplayer.
 */
#include "ui/InGameMenu.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/data/GameOptions.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/B.h"
#include "settings/GameSettings.h"
#include "ui/WindowsController.h"

namespace ui {

WindowsController* InGameMenu::Windows() { return WindowsController::Instance(); }

void InGameMenu::Start() {
  if (engine::GameObject* blocker = BlockerImage.Get()) blocker->SetActive(false);
  engine::Ref<InGameMenu> self(this);
  // A button that is not assigned is skipped, so a scene may leave some out.
  auto wire = [](engine::Ref<engine::Button>& button, std::function<void()> action) {
    if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(action));
  };
  wire(RestartCarButton, [self] { if (InGameMenu* m = self.Get()) m->RestartCar(); });
  wire(PauseButton, [self] { if (InGameMenu* m = self.Get()) m->Show(); });
  // Continue just steps back in the window controller; time resumes through the menu's
  // DisabledAction, not here.
  wire(ContinueButton, [] { if (WindowsController* w = Windows()) w->OnBack(false); });
  wire(SettingsButton, [self] { if (InGameMenu* m = self.Get()) m->Settings(); });
  wire(ExitButton, [self] { if (InGameMenu* m = self.Get()) m->Exit(); });
  if (Window* menu = InGameMainMenu.Get()) {
    m_PreviousDisabled = menu->DisabledAction;
    std::function<void()> previous = m_PreviousDisabled;
    // The earlier handler is captured by value, so it still runs if this component has gone while
    // the window lives on.
    menu->DisabledAction = [self, previous] {
      if (previous) previous();
      if (InGameMenu* m = self.Get()) m->OnDisableMainMenu();
    };
    m_Hooked = true;
  }
  if (kit::WorldLoading::IsMultiplayer()) {
    if (engine::Button* restart = RestartButton.Get()) restart->interactable = false;
  } else {
    wire(RestartButton, [self] { if (InGameMenu* m = self.Get()) m->RestartScene(); });
  }
}

void InGameMenu::Update() {
  WindowsController* windows = Windows();
  // Escape is left alone while a window is current, so one press cannot both act on that window
  // and open the pause menu.
  if (!windows || windows->CurrentWindow()) return;
  const Window* menu = InGameMainMenu.Get();
  if (menu && menu->gameObject().activeInHierarchy()) return;
  if (kit::race::IsEnded()) return;
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) && !engine::Input::GetKeyDown(engine::KeyCode::JoystickButton7)) return;
  Show();
  // Gives the focus to Continue, so the menu can be used from a keyboard or controller straight
  // away.
  if (engine::Button* next = ContinueButton.Get()) next->Select();
}

void InGameMenu::OnDestroy() {
  StopAllRoutines();
  // Restores the handler found in Start. m_Hooked guards against writing an empty handler over the
  // window's own when Start never ran or found no menu.
  if (Window* menu = InGameMainMenu.Get(); menu && m_Hooked) menu->DisabledAction = m_PreviousDisabled;
  m_Hooked = false;
}

void InGameMenu::Show() {
  if (engine::GameObject* blocker = BlockerImage.Get()) blocker->SetActive(true);
  if (WindowsController* windows = Windows()) windows->OpenWindow(InGameMainMenu.Get());
  SetTimeScale(0.0f);
}

void InGameMenu::SetTimeScale(float scale) {
  // An online race goes on for the other players, so the menu opens there without stopping time.
  if (kit::WorldLoading::IsMultiplayer()) return;
  engine::Time::SetTimeScale(scale);
  kit::GameOptions::UpdateAudioMixer();
}

void InGameMenu::OnDisableMainMenu() {
  WindowsController* windows = Windows();
  // The menu window is also disabled when settings open on top of it; the history is then not
  // empty, and the blocker and the pause must stay.
  if (windows && windows->HasWindowsHistory()) return;
  if (engine::GameObject* blocker = BlockerImage.Get()) blocker->SetActive(false);
  SetTimeScale(1.0f);
}

void InGameMenu::Settings() {
  if (WindowsController* windows = Windows()) windows->OpenWindow(InGameSettings.Get());
}

void InGameMenu::RestartScene() {
  // The time scale is global, not part of the scene, so a scene loaded from the pause menu would
  // otherwise start frozen at 0.
  SetTimeScale(1.0f);
  kit::LoadingScreenUI::ReloadCurrentScene();
}

void InGameMenu::Exit() {
  SetTimeScale(1.0f);
  ExitToMainMenu(world());
}

void InGameMenu::ExitToMainMenu(engine::World& world) {
  kit::race::LeaveRace();
  LoadMainMenu(world);
}

void InGameMenu::LoadMainMenu(engine::World& world) {
  const GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  // Missing settings give an empty name, which takes the same path as an unregistered scene: log,
  // then quit.
  const std::string scene = game ? game->MainMenuSceneName() : std::string();
  if (scene.empty() || !world.scenes().IsRegistered(scene)) {
    engine::Log::Info("No main-menu scene \"{0}\": the race ends here", scene);
    engine::Application::Quit();
    return;
  }
  kit::LoadingScreenUI::LoadScene(scene, engine::LoadSceneMode::Single);
}

void InGameMenu::RestartCar() {
  if (kit::CarController* car = kit::race::PlayerCar()) car->ResetPosition();
}

}  // namespace ui
