#pragma once
// One headless online player before its race: connects to the relay, meets the others in a
// room, names its car, marks itself ready, and (as the room's master) starts the race; when
// the start event arrives it sets the room's track on its race session and begins the race.
//
// Contract:
// - Step (once per frame, any context current) services the client of the session's context
//   and moves on as the service answers: connect, then join the named room (created when the
//   join fails, with the normal room options) or a random room (a random room created when
//   none is free), then write "cn" (the car's caption) and "cci" (its colour index) and "ir".
// - The master raises the start event once every player in the room is ready and at least
//   MinPlayers (never fewer than 2) are in; the room is closed then. The room's "tn" becomes the
//   plan's track first when one is given; a room with none gets the first multiplayer track.
// - On the start event the session's track becomes the room's "tn" (the first multiplayer track
//   when none) and the session begins: Began() turns true. Any failure (refused connection,
//   unknown track, lost connection before the start) sets Failed() with Error().

#include "platform/net/Callbacks.h"
#include "platform/net/ConnectionSettings.h"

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
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnJoinRandomFailed(net::ErrorCode code, const std::string& message) override;
  void OnCreateRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnDisconnected(net::DisconnectCause cause) override;
  void OnEvent(const net::EventData& event) override;

 private:
  net::Client& Client() const;
  void CreateRoom();
  void StartWhenAllReady();
  void BeginRace();

  RaceSession& m_Session;
  net::ConnectionSettings m_Connection;
  std::string m_NickName;
  MeetingPlan m_Plan;
  bool m_Searching = false;
  bool m_Announced = false;
  bool m_StartSent = false;
  bool m_StartReceived = false;
  bool m_Began = false;
  std::string m_Error;
};

}  // namespace scenes
