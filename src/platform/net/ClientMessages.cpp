// The client's handling of what its server sends: lobby, matchmaking and in-room messages.

#include "platform/net/Client.h"

#include "platform/engine/Log.h"
#include "platform/net/ServerTime.h"
#include "platform/net/StateCodec.h"
#include "platform/net/Wire.h"
#include "platform/net/detail/ServerLimits.h"

#include <algorithm>
#include <cstdlib>  // std::abs

namespace net {
namespace {

Vector3 ReadVector(MessageReader& r) {
  const Value v = r.Val();
  if (!v.As<Vector3>()) r.Fail();
  return v.Or(Vector3(0.0f));
}

Quaternion ReadQuaternion(MessageReader& r) {
  const Value v = r.Val();
  if (!v.As<Quaternion>()) r.Fail();
  return v.Or(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

InstantiateData ReadInstantiation(MessageReader& r) {
  InstantiateData d;
  d.viewId = static_cast<std::int32_t>(r.Int(1, 0x7FFFFFFF));
  d.owner = static_cast<int>(r.Int(1, kMaxActorNumber));
  d.templateName = r.String();
  d.position = ReadVector(r);
  d.rotation = ReadQuaternion(r);
  d.group = static_cast<std::uint8_t>(r.Int(0, 255));
  d.data = r.Values();
  return d;
}

// [actor, nick, props], as PlayerJoined carries it and the room snapshot lists the players.
Player ReadPlayer(MessageReader& r) {
  Player p;
  p.actorNumber = static_cast<int>(r.Int(1, kMaxActorNumber));
  p.nickName = r.String();
  p.customProperties = r.Table();
  return p;
}

// [code, content, sender], as an event arrives and the room snapshot lists the cached ones.
EventData ReadEvent(MessageReader& r) {
  EventData e;
  e.code = static_cast<std::uint8_t>(r.Int(0, 255));
  e.content = r.Values();
  e.sender = static_cast<int>(r.Int(0, kMaxActorNumber));
  return e;
}

// The server-time offset (server clock minus local clock) after a pong: the ping left at local
// time `sent`, the server stamped `serverTime` and the pong came back at `now`.
//
// The server read its clock somewhere between the two local times, so the true offset lies in
// [serverTime - now, serverTime - sent]; an estimate outside that is wrong for certain and is
// pulled into it. Within it, the midpoint is right only when both ways took as long. Jitter
// makes single pongs off by up to half of it, and a lost ping or pong sent again (or a queue)
// makes one way far longer than the other; taking each pong's midpoint as it came put the
// copies of remote cars a metre off for a second at a time. So a pong whose round trip is
// well over the usual (`smoothedRtt`) only bounds the estimate. The others move it an eighth
// of the way to their midpoint and at least a millisecond, which averages the jitter out over
// some pongs and still settles the last few milliseconds; or half-way when it is further off
// than jitter explains (an eighth of the usual round trip): just after connecting, or when a
// clock was set.
std::int64_t NextServerOffset(std::int64_t current, int smoothedRtt, std::int64_t sent, std::int64_t serverTime,
                              std::int64_t now) {
  const std::int64_t lowest = serverTime - now;
  const std::int64_t highest = serverTime - sent;
  const std::int64_t rtt = now - sent;
  const std::int64_t midpoint = lowest + rtt / 2;
  if (smoothedRtt <= 0) return midpoint;  // the first measurement
  const std::int64_t bounded = std::clamp(current, lowest, highest);
  if (rtt > smoothedRtt + smoothedRtt / 4 + 4) return bounded;
  const std::int64_t step = midpoint - bounded;
  const std::int64_t share = std::abs(step) > smoothedRtt / 8 ? 2 : 8;
  const std::int64_t move = (std::abs(step) + share / 2) / share;
  return bounded + (step > 0 ? std::max<std::int64_t>(move, 1) : step < 0 ? -std::max<std::int64_t>(move, 1) : 0);
}

}  // namespace

// --- messages from the server --------------------------------------------------------------

void Client::HandleMessage(const std::vector<std::uint8_t>& data, Channel channel) {
  MessageReader r(data, detail::ServerMessageLimits());
  if (!r.Ok()) {
    ProtocolError("undecodable");
    return;
  }
  const std::uint64_t now = m_Clock.NowMs();
  switch (r.Code()) {
    case Op::Welcome: {
      const auto serverTime = r.Int(0, INT64_MAX);
      if (!r.Done()) return ProtocolError("welcome");
      // The server read its clock about a one-way trip ago; half the round trip measured
      // while choosing the region (if any) is the best guess until the first pong.
      m_ServerOffset = serverTime + m_Ping / 2 - static_cast<std::int64_t>(now);
      m_State = ClientState::ConnectedToMaster;
      SendPing();
      Notify([](Callbacks& c) { c.OnConnectedToMaster(); });
      return;
    }
    case Op::Pong: {
      const auto sent = r.Int(0, INT64_MAX);
      const auto serverTime = r.Int(0, INT64_MAX);
      if (!r.Done() || static_cast<std::uint64_t>(sent) > now) return ProtocolError("pong");
      const auto rtt = static_cast<std::int64_t>(now) - sent;
      m_ServerOffset = NextServerOffset(m_ServerOffset, m_Ping, sent, serverTime, static_cast<std::int64_t>(now));
      m_Ping = m_Ping == 0 ? static_cast<int>(rtt) : static_cast<int>((m_Ping * 3 + rtt + 2) / 4);
      return;
    }
    case Op::LobbyJoined:
      if (!r.Done()) return ProtocolError("lobby");
      m_State = ClientState::InLobby;
      m_RoomList.clear();
      Notify([](Callbacks& c) { c.OnJoinedLobby(); });
      return;
    case Op::LobbyLeft:
      if (!r.Done()) return ProtocolError("lobby");
      m_State = ClientState::ConnectedToMaster;
      m_RoomList.clear();
      Notify([](Callbacks& c) { c.OnLeftLobby(); });
      return;
    case Op::RoomList: {
      std::vector<RoomInfo> rooms;
      const std::size_t n = r.Array(8192);
      for (std::size_t i = 0; i < n && r.Ok(); ++i) {
        r.Array(7);
        RoomInfo info;
        info.name = r.String();
        info.playerCount = static_cast<int>(r.Int(0, 255));
        info.maxPlayers = static_cast<int>(r.Int(0, 255));
        info.isOpen = r.Bool();
        info.isVisible = r.Bool();
        info.removedFromList = r.Bool();
        info.customProperties = r.Table();
        r.EndArray();
        rooms.push_back(std::move(info));
      }
      r.EndArray();
      if (!r.Done()) return ProtocolError("room list");
      for (const RoomInfo& info : rooms) {
        if (info.removedFromList)
          m_RoomList.erase(info.name);
        else
          m_RoomList[info.name] = info;
      }
      Notify([&](Callbacks& c) { c.OnRoomListUpdate(rooms); });
      return;
    }
    case Op::OpFailed: {
      const auto op = static_cast<Op>(r.Int(0, 255));
      const auto code = static_cast<ErrorCode>(r.Int(INT16_MIN, INT16_MAX));
      const std::string message = r.String();
      if (!r.Done()) return ProtocolError("failure");
      const bool matchmaking = op == Op::CreateRoom || op == Op::JoinRoom || op == Op::JoinRandom;
      if (matchmaking && m_State == ClientState::Joining)
        m_State = m_WasInLobby ? ClientState::InLobby : ClientState::ConnectedToMaster;
      if (op == Op::CreateRoom)
        Notify([&](Callbacks& c) { c.OnCreateRoomFailed(code, message); });
      else if (op == Op::JoinRoom)
        Notify([&](Callbacks& c) { c.OnJoinRoomFailed(code, message); });
      else if (op == Op::JoinRandom)
        Notify([&](Callbacks& c) { c.OnJoinRandomFailed(code, message); });
      else
        Notify([&](Callbacks& c) { c.OnOperationFailed(op, code, message); });
      return;
    }
    case Op::Joined: return HandleJoined(r);
    case Op::LeftRoom:
      if (!r.Done()) return ProtocolError("left room");
      ClearRoom();
      m_State = ClientState::ConnectedToMaster;
      Notify([](Callbacks& c) { c.OnLeftRoom(); });
      if (m_State == ClientState::ConnectedToMaster) Notify([](Callbacks& c) { c.OnConnectedToMaster(); });
      return;
    default: break;
  }

  // In-room messages; ignored when they arrive after the client left.
  if (!m_Room) return;
  switch (r.Code()) {
    case Op::PlayerJoined: {
      Player p = ReadPlayer(r);
      if (!r.Done()) return ProtocolError("player joined");
      const int actor = p.actorNumber;
      m_Room->players[actor] = std::move(p);
      const Player copy = m_Room->players[actor];
      Notify([&](Callbacks& c) { c.OnPlayerEnteredRoom(copy); });
      return;
    }
    case Op::PlayerLeft: {
      const int actor = static_cast<int>(r.Int(1, kMaxActorNumber));
      if (!r.Done()) return ProtocolError("player left");
      auto it = m_Room->players.find(actor);
      if (it == m_Room->players.end()) return;
      const Player copy = it->second;
      DestroyViewsOf(actor);
      if (!m_Room) return;
      m_Room->players.erase(actor);
      Notify([&](Callbacks& c) { c.OnPlayerLeftRoom(copy); });
      return;
    }
    case Op::MasterChanged: {
      const int actor = static_cast<int>(r.Int(1, kMaxActorNumber));
      if (!r.Done()) return ProtocolError("master changed");
      m_Room->masterClientId = actor;
      const Player* master = m_Room->GetPlayer(actor);
      if (!master) return;
      const Player copy = *master;
      Notify([&](Callbacks& c) { c.OnMasterClientSwitched(copy); });
      return;
    }
    case Op::PlayerProperties: {
      const int actor = static_cast<int>(r.Int(1, kMaxActorNumber));
      const PropertyTable changed = r.Table();
      if (!r.Done()) return ProtocolError("player properties");
      auto it = m_Room->players.find(actor);
      if (it == m_Room->players.end()) return;
      it->second.customProperties.Merge(changed);
      const Player copy = it->second;
      Notify([&](Callbacks& c) { c.OnPlayerPropertiesUpdate(copy, changed); });
      return;
    }
    case Op::RoomProperties: {
      const PropertyTable changed = r.Table();
      if (!r.Done()) return ProtocolError("room properties");
      m_Room->customProperties.Merge(changed);
      Notify([&](Callbacks& c) { c.OnRoomPropertiesUpdate(changed); });
      return;
    }
    case Op::PlayerRenamed: {
      const int actor = static_cast<int>(r.Int(1, kMaxActorNumber));
      std::string nick = r.String();
      if (!r.Done()) return ProtocolError("player renamed");
      auto it = m_Room->players.find(actor);
      if (it != m_Room->players.end()) it->second.nickName = std::move(nick);
      return;
    }
    case Op::RoomState: {
      const bool open = r.Bool();
      const bool visible = r.Bool();
      if (!r.Done()) return ProtocolError("room state");
      m_Room->isOpen = open;
      m_Room->isVisible = visible;
      return;
    }
    case Op::EventRaised: {
      const EventData e = ReadEvent(r);
      if (!r.Done()) return ProtocolError("event");
      Notify([&](Callbacks& c) { c.OnEvent(e); });
      return;
    }
    case Op::Instantiated: {
      InstantiateData d = ReadInstantiation(r);
      if (!r.Done()) return ProtocolError("instantiation");
      CreateView(std::move(d));
      return;
    }
    case Op::Destroyed: {
      const auto id = static_cast<std::int32_t>(r.Int(1, 0x7FFFFFFF));
      if (!r.Done()) return ProtocolError("destruction");
      DestroyView(id);
      return;
    }
    case Op::RpcCalled: {
      const auto id = static_cast<std::int32_t>(r.Int(1, 0x7FFFFFFF));
      const std::string method = r.String();
      const std::vector<Value> args = r.Values();
      const int sender = static_cast<int>(r.Int(1, kMaxActorNumber));
      const auto sentAt = static_cast<std::uint64_t>(r.Int(0, INT64_MAX));
      if (!r.Done()) return ProtocolError("remote call");
      View* view = FindView(id);
      if (!view) return;
      view->Invoke(method, args, MessageInfo{sender, sentAt});
      return;
    }
    case Op::State: {
      if (channel != Channel::Unreliable) return;
      const std::span<const std::uint8_t> body = r.Bin();
      if (!r.Done()) return ProtocolError("state");
      HandleState(body);
      return;
    }
    case Op::StateBatch: {
      std::vector<std::span<const std::uint8_t>> bodies;
      for (std::size_t i = 0; i < r.FieldCount() && r.Ok(); ++i) bodies.push_back(r.Bin());
      if (!r.Done()) return ProtocolError("state batch");
      for (const auto body : bodies) {
        if (!m_Room) return;
        HandleState(body);
      }
      return;
    }
    default: ProtocolError("unknown"); return;
  }
}

void Client::HandleJoined(MessageReader& r) {
  Room room;
  room.name = r.String();
  room.maxPlayers = static_cast<int>(r.Int(0, 255));
  room.isOpen = r.Bool();
  room.isVisible = r.Bool();
  room.customProperties = r.Table();
  room.propertiesListedInLobby = r.Strings();
  room.masterClientId = static_cast<int>(r.Int(1, kMaxActorNumber));
  const int local = static_cast<int>(r.Int(1, kMaxActorNumber));
  const std::size_t playerCount = r.Array(256);
  for (std::size_t i = 0; i < playerCount && r.Ok(); ++i) {
    r.Array(3);
    Player p = ReadPlayer(r);
    p.isLocal = p.actorNumber == local;
    r.EndArray();
    room.players[p.actorNumber] = std::move(p);
  }
  r.EndArray();
  std::vector<InstantiateData> objects;
  const std::size_t objectCount = r.Array(8192);
  for (std::size_t i = 0; i < objectCount && r.Ok(); ++i) {
    r.Array(7);
    objects.push_back(ReadInstantiation(r));
    r.EndArray();
  }
  r.EndArray();
  std::vector<EventData> events;
  const std::size_t eventCount = r.Array(8192);
  for (std::size_t i = 0; i < eventCount && r.Ok(); ++i) {
    r.Array(3);
    events.push_back(ReadEvent(r));
    r.EndArray();
  }
  r.EndArray();
  if (!r.Done() || !room.players.contains(local)) return ProtocolError("joined");

  ClearRoom();
  m_Room = std::move(room);
  m_LocalActor = local;
  m_State = ClientState::InRoom;
  m_NextStateSend = ScheduleNowMs();
  const std::uint64_t generation = m_Generation;
  if (m_CreatingRoom) Notify([](Callbacks& c) { c.OnCreatedRoom(); });
  m_CreatingRoom = false;
  Notify([](Callbacks& c) { c.OnJoinedRoom(); });
  for (auto& object : objects) {
    if (generation != m_Generation || !m_Room) return;
    CreateView(std::move(object));
  }
  for (const EventData& e : events) {
    if (generation != m_Generation || !m_Room) return;
    Notify([&](Callbacks& c) { c.OnEvent(e); });
  }
}

}  // namespace net
