#pragma once
// One headless online player before its race, going through the lobby window as a player
// does: the lobby window (built in the session's game with the room list and room screens, a
// stand-in for the car window) connects to the relay; the player joins the named room by its
// row in the room list (making it when the list does not show it) or presses "random room";
// on the room screen it chooses the session's car (as the car window would report it), sets
// the plan's track as master or votes for it in a random room, and presses ready. The room
// screen's master starts the race when everyone is ready; the start loads the race, and the
// session follows it.
//
// Contract:
// - Step (once per frame, any context current) steps the session's world (which services the
//   client) and presses the next control as the windows allow.
// - The master starts once every player in the room is ready and at least MinPlayers (never
//   fewer than 2) are in; it closes and hides the room just before (the room screen does).
// - On the start event from the room's master the session's track becomes the room's "tn" and
//   the session follows the race the room screen loaded: Began() turns true. Any failure
//   (refused connection, unknown track, lost connection before the start) sets Failed() with
//   Error().

#include "platform/net/Callbacks.h"
#include "platform/net/ConnectionSettings.h"

#include <memory>

#include <cstdint>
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
};

class OnlineMeeting final : public net::Callbacks {
 public:
  OnlineMeeting(RaceSession& session, net::ConnectionSettings connection, std::string nickName,
                MeetingPlan plan);
  ~OnlineMeeting() override;
  OnlineMeeting(const OnlineMeeting&) = delete;
  OnlineMeeting& operator=(const OnlineMeeting&) = delete;

  // Starts connecting; false (with Error) when the client refuses at once.
  bool Connect();
  // Joins or creates the room; call once connected (the players join one after the other, so
  // that random matchmaking puts them together).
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
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnCreateRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnDisconnected(net::DisconnectCause cause) override;
  void OnEvent(const net::EventData& event) override;

 private:
  struct Windows;
  net::Client& Client() const;
  void CreateRoom();
  void LookForRoom();
  void OnRoomScreen();
  void BeginRace();

  RaceSession& m_Session;
  net::ConnectionSettings m_Connection;
  std::string m_NickName;
  MeetingPlan m_Plan;
  std::unique_ptr<Windows> m_Windows;
  bool m_Searching = false;
  std::uint64_t m_SearchSince = 0;
  bool m_JoinNamedRoom = false;
  bool m_CarChosen = false;
  bool m_TrackChosen = false;
  bool m_Announced = false;
  bool m_StartReceived = false;
  bool m_Began = false;
  std::string m_Error;
};

}  // namespace scenes
