#pragma once
// InGameMenu: the race's pause menu: pause (single-player only, through the time scale),
// continue, restart, settings, exit to the main menu, and putting the player's car back on the
// track.
//
// Contract:
// - Before its first frame: hides BlockerImage; wires RestartCarButton (ResetPosition on the
//   race's player car read at press time; nothing when there is none), PauseButton (Show),
//   ContinueButton (the window controller's OnBack), SettingsButton (Settings), ExitButton (Exit);
//   in an online race RestartButton is not interactable, otherwise it calls RestartScene;
//   SetNextCameraButton is left unwired. OnDisableMainMenu hangs on InGameMainMenu's
//   DisabledAction (the handler set before it still runs first) until the menu is destroyed.
// - Every frame: Escape or button 7 of the first game controller going down opens the menu and
//   selects ContinueButton, while no window is current, InGameMainMenu is not active and the
//   race has not ended. The pause button works after the end too.
// - Show: shows BlockerImage, opens InGameMainMenu, SetTimeScale(0). SetTimeScale does nothing
//   online; otherwise it sets the time scale and updates the audio mixer.
// - OnDisableMainMenu: with windows left in the history nothing (the settings window is on
//   top); otherwise hides BlockerImage and SetTimeScale(1).
// - RestartScene: SetTimeScale(1), then the loading screen reloads the race's scenes.
// - Exit: SetTimeScale(1), leaves the room of an online race, and loads
//   GameSettings.MainMenuSceneName single. A game without that scene logs "No main-menu scene
//   \"{0}\": the race ends here" and asks the application to quit, so the session ends cleanly.
// - The window controller (Windows), BackButton and InGameMainMenu may be gone while scenes
//   unload: every use checks them.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "ui/Window.h"

namespace engine {
class World;
}

namespace ui {

class WindowsController;

class InGameMenu : public engine::Component {
 public:
  InGameMenu() = default;
  InGameMenu(const InGameMenu&) = default;

  engine::Ref<engine::GameObject> BlockerImage;
  engine::Ref<engine::Button> SetNextCameraButton;
  engine::Ref<engine::Button> RestartCarButton;
  engine::Ref<engine::Button> PauseButton;
  engine::Ref<engine::Button> ContinueButton;
  engine::Ref<engine::Button> RestartButton;
  engine::Ref<engine::Button> SettingsButton;
  engine::Ref<engine::Button> ExitButton;
  engine::Ref<Window> InGameMainMenu;
  engine::Ref<Window> InGameSettings;

  static WindowsController* Windows();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Show();
  void SetTimeScale(float scale);
  void OnDisableMainMenu();
  void RestartScene();
  void Settings();
  void Exit();
  void RestartCar();
  // Leaves the race for the main menu (Exit without the time scale): leaves the room of an
  // online race and loads the main-menu scene, or, with none registered, quits with a log line.
  static void ExitToMainMenu(engine::World& world);
  // The same without leaving the room: the results' way back after an online race, so that the
  // main menu's room check brings the player back to the room screen.
  static void LoadMainMenu(engine::World& world);

 private:
  std::function<void()> m_PreviousDisabled;
  bool m_Hooked = false;
};

}  // namespace ui
