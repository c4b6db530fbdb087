#pragma once
// One headless online player before its race, going through the windows as a player does: the
// session begins at the main-menu scene and the menu autopilot presses "online", the lobby
// window's region, the named room's row in the room list (typing the name and pressing create
// when the list does not show it) or "random room", answers the car window the room screen
// opens with the session's car, sets the plan's track as master or votes for it in a random
// room through the track window, and presses ready (MenuAutopilot.h, LobbyAutopilot.h). The
// room screen's master starts the race when everyone is ready; the start loads the race, and
// the session follows it.
//
// Contract:
// - Connect names the player after the nickname (kept in the profile, as the nickname dialog
//   keeps it), points the lobby at the connection's regions and begins the session at the main
//   menu; false (with Error) when there is no region to connect to.
// - Step (once per frame, any context current) steps the session through the menus until its
//   race is loaded; then Began() and the caller steps the session's race itself.
// - The room search waits for FindRoom (the players of one process join one after the other,
//   so that random matchmaking puts them together).
// - The room screens start once every player in the room is ready and at least MinPlayers
//   (never fewer than 2) are in; the master closes and hides the room just before.
// - Once begun, the session's track is the room's "tn". Any failure (refused connection, a
//   room that cannot be joined, unknown track, lost connection before the start) sets Failed()
//   with Error().

#include "platform/net/Callbacks.h"
#include "platform/net/ConnectionSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace net {
class Client;
class Clock;
}

namespace scenes {

class RaceSession;

struct MeetingPlan {
  std::string room;  // empty: random matchmaking
  int minPlayers = 2;
  // The track the room races on, when this player makes the room or starts its race; empty:
  // the room's own track (the first multiplayer track for a room made here).
  std::string track;
  // The region entry to choose in the room list's drop-down ("" the automatic one); none:
  // the one the profile has stored.
  std::optional<std::string> region;
};

class OnlineMeeting final : public net::Callbacks {
 public:
  OnlineMeeting(RaceSession& session, net::ConnectionSettings connection, std::string nickName,
                MeetingPlan plan);
  ~OnlineMeeting() override;
  OnlineMeeting(const OnlineMeeting&) = delete;
  OnlineMeeting& operator=(const OnlineMeeting&) = delete;

  // Starts: the main menu, whose online button connects; false (with Error) when it cannot.
  bool Connect();
  // Lets the player look for the room; call once connected.
  void FindRoom();
  void Step();
  // Services the client only: a player whose race is over still passes on what it sent last
  // (its finish event) and stays in the room while the others race on.
  void Service();

  bool Connected() const;
  bool InRoom() const;
  bool Began() const { return m_Began; }
  bool Failed() const { return !m_Error.empty(); }
  const std::string& Error() const { return m_Error; }
  const std::string& NickName() const { return m_NickName; }
  // Players in the room, this one included; 0 when not in a room.
  int RoomPlayerCount() const;
  // Runs the client's network time and state stream on clock (see net::Client::SetSimulatedClock).
  void FollowClock(const net::Clock* clock);
  // The network time of the client now, in milliseconds.
  std::uint64_t NetworkTimeMs() const;
  // Whether the relay has answered within the last ms milliseconds of the connection's clock.
  bool HeardWithin(std::uint64_t ms) const;
  // Why the connection is gone ("" while it holds, or before it was ever made).
  std::string LostCause() const;

  // net::Callbacks.
  void OnDisconnected(net::DisconnectCause cause) override;

 private:
  net::Client& Client() const;
  void BeginRace();

  RaceSession& m_Session;
  net::ConnectionSettings m_Connection;
  std::string m_NickName;
  MeetingPlan m_Plan;
  bool m_SearchAllowed = false;
  bool m_Began = false;
  std::string m_Error;
};

}  // namespace scenes
