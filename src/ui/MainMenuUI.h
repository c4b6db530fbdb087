#pragma once
// MainMenuUI: the main menu, the window from which the others open. Starting a game only
// records single-player or online in WorldLoading.IsMultiplayer (before the next window opens)
// and opens the track window or the lobby window; the other buttons open their windows or
// quit. CoinsButton is on the menu but gets no action here. At creation it binds the buttons
// (both avatar buttons open the avatar window), runs the window's creation hook and
// disconnects from the networking service, except while the player is still in a room (back
// from an online race through its results): the scene's room check (CheckRoomInMainMenu) then
// brings the player back to the room screen, which a disconnect would make impossible.

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "ui/WindowWithShowHideAnimators.h"

namespace ui {

class MainMenuUI : public WindowWithShowHideAnimators {
 public:
  engine::Ref<engine::Button> StartMultiplayerButton;
  engine::Ref<engine::Button> StartGameButton;
  engine::Ref<engine::Button> SettingsButton;
  engine::Ref<engine::Button> CoinsButton;
  engine::Ref<engine::Button> LeaderButton;
  engine::Ref<engine::Button> AvatarButton;
  engine::Ref<engine::Button> AvatarButtonn;
  engine::Ref<engine::Button> QuitButton;
  engine::Ref<Window> MultiplayerWindow;
  engine::Ref<Window> SelectTrackWindow;
  engine::Ref<Window> SettingsWindow;
  engine::Ref<Window> LeaderWindow;
  engine::Ref<Window> AvatarWindow;

  void Awake() override;

 private:
  void StartGame();
  void StartMultiplayer();
  void Settings();
  void Leader();
  void Avatar();
  void Quit();
};

}  // namespace ui
