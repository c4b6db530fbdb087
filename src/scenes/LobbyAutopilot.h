#pragma once
// LobbyAutopilot: the lobby part of the menu autopilot. Once the main menu's online button has
// opened the lobby window, it presses that window's controls as a player would: the region in
// the room list's drop-down, then the named room's row (typing the name and pressing create
// when the list does not show the room within a moment) or the random-room button; on the room
// screen, after the car window (which the menu autopilot answers), the track button when this
// player sets the track (the master of a normal room) or votes it (a random room), then ready.
// The room's master starts the race when everyone is ready.
//
// Contract:
// - Frame(menu) is called once a frame while the lobby window or the car and track windows it
//   opened are up; it presses at most one control a frame, only interactable ones.
// - The room search waits for AllowRoomSearch() unless LobbyChoice::searchAtOnce (several
//   players of one process join one after the other, so that they meet in one room).
// - A message box the lobby shows for a failure this pilot recovers from (the named room made
//   by someone else meanwhile) is closed with its button; a failure it cannot recover from (a
//   room full or racing, a refused create or random join, a start that loads no race) sets
//   Failed() with Error(), prefixed with the player's nickname.
// - RaceLoaded() once the room's start brought up the race scene (its race controller).
// - It registers for the networking service's notifications of the current game context at
//   construction and leaves at destruction.

#include "platform/net/Callbacks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace net {
class Client;
}

namespace scenes {

struct MainMenuObjects;

struct LobbyChoice {
  std::string room;  // empty: a random room
  // The token to choose in the region drop-down ("" the automatic entry); none: as it stands.
  std::optional<std::string> region;
  // The track this player sets (master of a normal room) or votes for (random room); empty:
  // the room's own.
  std::string track;
  int minPlayers = 2;  // the room screens' MinimumPlayersForStart (never fewer than 2)
  bool searchAtOnce = true;
};

class LobbyAutopilot final : public net::Callbacks {
 public:
  explicit LobbyAutopilot(LobbyChoice choice);
  ~LobbyAutopilot() override;
  LobbyAutopilot(const LobbyAutopilot&) = delete;
  LobbyAutopilot& operator=(const LobbyAutopilot&) = delete;

  void Frame(const MainMenuObjects& menu);
  void AllowRoomSearch() { m_SearchAllowed = true; }
  // The car window reported this player's car; the track window its track.
  void CarChosen() { m_CarChosen = true; }
  void TrackChosen() { m_TrackChosen = true; }
  // The track the track window is to show and choose ("" when this player chooses none).
  const std::string& WantedTrack() const { return m_Choice.track; }

  bool RaceLoaded() const;
  bool Failed() const { return !m_Error.empty(); }
  const std::string& Error() const { return m_Error; }

  // net::Callbacks.
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnCreateRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnJoinRandomFailed(net::ErrorCode code, const std::string& message) override;
  void OnEvent(const net::EventData& event) override;

 private:
  enum class Step { Region, RoomList, Joining, Room };
  void Fail(const std::string& what);
  void OnRegion(const MainMenuObjects& menu);
  void OnRoomList(const MainMenuObjects& menu);
  void OnRoomScreen(const MainMenuObjects& menu);
  void SearchAgain();

  LobbyChoice m_Choice;
  std::weak_ptr<net::Client> m_Client;
  Step m_Step = Step::Region;
  bool m_SearchAllowed;
  std::optional<std::uint64_t> m_SearchSince;  // network time the list was first looked at
  bool m_CreateNow = false;
  bool m_FoundTaken = false;  // the named room was made by someone else once already
  bool m_CarChosen = false;
  bool m_TrackAsked = false;
  bool m_TrackChosen = false;
  bool m_ReadyPressed = false;
  int m_FramesSinceStart = -1;  // -1: no start seen
  std::string m_Error;
};

}  // namespace scenes
