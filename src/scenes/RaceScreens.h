#pragma once
// The race's screens as scene content, built by code: the in-race menu of the track scene
// (pause button, back-on-track button, the pause and settings windows, the window system and
// the event system), the regime scene's live board and end-of-game screen, and the winner
// camera that the results switch on.
//
// Contract:
// - BuildRaceMenu adds, to the track scene: "Race Menu" (canvas over the HUD) with the
//   InGameMenu and its windows, a WindowsController and an EventSystem (when the scene has
//   none). The windows animate on the real clock, so they work while the game is paused.
// - BuildWinnerCamera adds the "Winner Camera Rig" (xCameraControllerr with its holder and a
//   main-tagged camera) switched off, and a ResultsCameraSwitch that turns it on, and the
//   chase camera off, once a results screen has named the winner.
// - BuildRegimeScreens adds, under the regime scene's root: the live board (the drift board with
//   DriftRatingPlayerUI rows, or the kit's race board with RaceRatingPlayerUI rows) and the
//   end-of-game screen of the regime, with "Race again" and "Main menu" buttons; the board is
//   hidden when the results show.
// - LeaveForMainMenu is what "Main menu" does (the in-race menu's exit): see InGameMenu::Exit.

namespace engine {
class Camera;
class GameObject;
class World;
}  // namespace engine

namespace scenes {

// Whether the end-of-game screens of this game pay the race's prize (RaceRewards) into the
// player's profile: held in the game context; off unless the game turns it on.
struct RacePrizes {
  bool pay = false;
};

void BuildRaceMenu(engine::World& world);
void BuildWinnerCamera(engine::World& world, engine::Camera& chaseCamera);
void BuildRegimeScreens(engine::World& world, engine::GameObject& root, bool drift);

}  // namespace scenes
