#pragma once
// The main-menu scene: the stand with the chosen car under a circling camera, and the menu
// windows over it (main menu, track window, car window with its figures and paint swatches,
// settings, leaderboard, avatar), the window system with the main menu as its main window,
// the version label and the money readout.
//
// Contract:
// - RegisterMainMenuScene registers the scene under GameSettings.MainMenuSceneName (the
//   default name without settings) in the given scenes, and the stand models the cars name
//   (CarTemplateForSelectMenu) as templates of the current game. Returns the scene's name.
// - BuildMainMenuScene builds it into a World (what the registered scene does). The intro film
//   object ("IntroVideo") is built only the first time in a game context: once per run.
// - MainMenuObjects finds the scene's windows in the current World (for the menu autopilot,
//   the tests and the front end); members are nullptr when the scene is not loaded.

#include <string>

namespace engine {
class SceneState;
class World;
}  // namespace engine
namespace ui {
class MainMenuUI;
class SelectTrackUI;
class SelectCarMenuUI;
class SettingsUI;
class AvatarUI;
class LeaderboardUI;
class WindowsController;
class Window;
}  // namespace ui

namespace scenes {

std::string RegisterMainMenuScene(engine::SceneState& scenes);
void BuildMainMenuScene(engine::World& world);

struct MainMenuObjects {
  ui::WindowsController* windows = nullptr;
  ui::MainMenuUI* mainMenu = nullptr;
  ui::SelectTrackUI* tracks = nullptr;
  ui::SelectCarMenuUI* cars = nullptr;
  ui::SettingsUI* settings = nullptr;
  ui::LeaderboardUI* leader = nullptr;
  ui::AvatarUI* avatar = nullptr;
  ui::Window* multiplayer = nullptr;

  static MainMenuObjects Find(const engine::World& world);
  bool Loaded() const { return mainMenu != nullptr; }
};

}  // namespace scenes
