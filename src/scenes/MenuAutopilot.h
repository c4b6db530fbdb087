#pragma once
// MenuAutopilot: goes from the main menu into a race the way a player does, pressing the
// windows' own buttons frame by frame: "single player" on the main menu, the track window's
// arrows until the wanted track shows and its main button (buying first when it is for sale
// and buying is allowed), the car window's arrows until the wanted car shows, its paint
// swatch, and its main button (buying first in the same way). The car window's choose button
// then asks the loading screen for the race.
//
// Contract:
// - Frame() is called after each world step while the main-menu scene is up; it presses at
//   most one control per frame, and only controls that are interactable (so it waits out the
//   windows' show animations). Done() once the choose button of the car window was pressed;
//   Failed() with Error() when a wanted track or car is not in its window, or is locked and
//   cannot be bought.
// - Names are asset names; an empty name takes what the window shows first.
// - Online (MenuChoice::lobby set): "online" on the main menu instead, then the lobby window's
//   controls (LobbyAutopilot.h): region, room list, room screen. The car window the room
//   screen opens is answered as above (its choice goes back to the room screen), the track
//   window the track button opens likewise (a track this player has not bought is reported to
//   the room screen as the window reports a chosen one: every online track may be raced).
//   Done() once the room's start has brought up the race scene; no frame limit applies (the
//   caller bounds the wait for the other players).

#include "scenes/LobbyAutopilot.h"

#include <memory>
#include <optional>
#include <string>

namespace scenes {

struct MenuChoice {
  std::string track;
  std::string car;
  std::optional<int> color;
  bool buy = false;
  std::optional<LobbyChoice> lobby;  // online: meet in a room through the lobby window
};

class MenuAutopilot {
 public:
  explicit MenuAutopilot(MenuChoice choice);

  void Frame();
  bool Online() const { return m_Lobby != nullptr; }
  // The lobby steps (nullptr offline).
  LobbyAutopilot* Lobby() const { return m_Lobby.get(); }
  bool Done() const { return m_Step == Step::Done; }
  bool Failed() const { return m_Step == Step::Failed; }
  const std::string& Error() const { return m_Error; }
  int Presses() const { return m_Presses; }

 private:
  enum class Step { MainMenu, Track, Car, Lobby, Done, Failed };
  void Fail(std::string error);
  void OnTrackWindow();
  void OnCarWindow();
  void OnLobby();
  void OnRoomTrackWindow();

  MenuChoice m_Choice;
  Step m_Step = Step::MainMenu;
  std::string m_Error;
  int m_Stepped = 0;
  int m_Presses = 0;
  bool m_Painted = false;
  bool m_CarChosen = false;
  std::unique_ptr<LobbyAutopilot> m_Lobby;
};

}  // namespace scenes
