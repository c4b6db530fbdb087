// The relay's room operations: matchmaking, properties, events, objects, remote calls, state.

#include "server/relay/RelayServer.h"

#include "platform/engine/Log.h"
#include "platform/net/StateCodec.h"
#include "platform/net/Wire.h"
#include "server/relay/detail/ValueChecks.h"

#include <algorithm>

namespace relay {

using net::ErrorCode;
using net::MessageReader;
using net::MessageWriter;
using net::Op;
using detail::SaneValues;
using detail::ValidUtf8;

namespace {

void WriteObject(MessageWriter& w, const net::InstantiateData& d) {
  w.Int(d.viewId).Int(d.owner).String(d.templateName).Val(d.position).Val(d.rotation).Int(d.group).Values(d.data);
}

constexpr std::size_t kBatchBytes = 1200;

// A state body framed as a msgpack bin item: its length in 8 bits up to 255 bytes, in 16 above
// (RelayConfig keeps bodies far below 65536).
void AppendBin(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> body) {
  if (body.size() <= 0xFF) {
    out.push_back(0xC4);
    out.push_back(static_cast<std::uint8_t>(body.size()));
  } else {
    out.push_back(0xC5);
    out.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(body.size() & 0xFF));
  }
  out.insert(out.end(), body.begin(), body.end());
}

std::size_t BinFrameBytes(std::size_t bodyBytes) { return bodyBytes <= 0xFF ? 2 : 3; }

// Whether the decoded state items hold only usable numbers and text.
bool SaneState(std::span<const std::uint8_t> body) {
  const auto state = net::DecodeState(body);
  return state && SaneValues(state->items);
}

}  // namespace

// --- matchmaking ---------------------------------------------------------------------------

bool RelayServer::OnCreateRoom(Peer& peer, MessageReader& r) {
  std::string name = r.String();
  r.Array(5);
  const bool visible = r.Bool();
  const bool open = r.Bool();
  const auto maxPlayers = static_cast<int>(r.Int(0, 255));
  net::PropertyTable props = r.Table();
  std::vector<std::string> lobbyKeys = r.Strings();
  r.EndArray();
  if (!r.Done() || !peer.room.empty()) return false;
  if (name.empty() || name.size() > m_Config.maxNameLength || !ValidUtf8(name) || !ValidTable(props) ||
      props.Size() > m_Config.maxPropertiesPerRoom || lobbyKeys.size() > m_Config.maxPropertiesPerRoom ||
      !detail::SaneStrings(lobbyKeys)) {
    Refuse(peer, Op::CreateRoom, ErrorCode::InvalidArguments);
    return true;
  }
  if (m_Rooms.contains(name)) {
    Refuse(peer, Op::CreateRoom, ErrorCode::RoomExists);
    return true;
  }
  if (m_Rooms.size() >= m_Config.maxRooms) {
    Refuse(peer, Op::CreateRoom, ErrorCode::LimitReached);
    return true;
  }
  detail::RelayRoom room;
  room.name = name;
  room.isVisible = visible;
  room.isOpen = open;
  room.maxPlayers = maxPlayers == 0 ? m_Config.maxPlayersPerRoom : std::min<int>(maxPlayers, m_Config.maxPlayersPerRoom);
  for (const auto& [key, value] : props)
    if (!value.IsNil()) room.properties.Set(key, value);
  room.lobbyKeys = std::move(lobbyKeys);
  auto& stored = m_Rooms.emplace(name, std::move(room)).first->second;
  EnterRoom(peer, stored);
  return true;
}

bool RelayServer::OnJoinRoom(Peer& peer, MessageReader& r) {
  const std::string name = r.String();
  if (!r.Done() || !peer.room.empty()) return false;
  auto it = m_Rooms.find(name);
  if (!ValidUtf8(name)) {
    Refuse(peer, Op::JoinRoom, ErrorCode::InvalidArguments);
  } else if (it == m_Rooms.end()) {
    Refuse(peer, Op::JoinRoom, ErrorCode::RoomNotFound);
  } else if (!it->second.isOpen || !it->second.isVisible) {
    // A hidden room is out of the game's reach as much as a closed one: nobody joins a running race.
    Refuse(peer, Op::JoinRoom, ErrorCode::RoomClosed);
  } else if (it->second.Full()) {
    Refuse(peer, Op::JoinRoom, ErrorCode::RoomFull);
  } else {
    EnterRoom(peer, it->second);
  }
  return true;
}

bool RelayServer::OnJoinRandom(Peer& peer, MessageReader& r) {
  const net::PropertyTable filter = r.Table();
  const auto maxPlayers = static_cast<int>(r.Int(0, 255));
  if (!r.Done() || !peer.room.empty()) return false;
  if (!detail::SaneTable(filter)) {
    Refuse(peer, Op::JoinRandom, ErrorCode::InvalidArguments);
    return true;
  }
  std::vector<detail::RelayRoom*> matches;
  for (auto& [name, room] : m_Rooms) {
    if (!room.isOpen || !room.isVisible || room.Full()) continue;
    if (maxPlayers != 0 && room.maxPlayers != maxPlayers) continue;
    if (!room.properties.Matches(filter)) continue;
    matches.push_back(&room);
  }
  if (matches.empty()) {
    Refuse(peer, Op::JoinRandom, ErrorCode::NoMatchFound);
    return true;
  }
  std::uniform_int_distribution<std::size_t> pick(0, matches.size() - 1);
  EnterRoom(peer, *matches[pick(m_Random)]);
  return true;
}

void RelayServer::EnterRoom(Peer& peer, detail::RelayRoom& room) {
  LeaveLobby(peer);
  const int actor = room.TakeActor();  // never 0: a room holds at most 255 players
  peer.room = room.name;
  peer.actor = actor;
  detail::RoomPlayer player;
  player.peer = peer.id;
  player.nickName = peer.nickName;
  room.players[actor] = player;
  if (room.master == 0) room.master = actor;
  SendJoined(peer, room);
  Broadcast(room, MessageWriter(Op::PlayerJoined, 3).Int(actor).String(peer.nickName).Table({}).Take(), actor);
  MarkListing(room.name);
}

void RelayServer::SendJoined(Peer& peer, const detail::RelayRoom& room) {
  MessageWriter w(Op::Joined, 11);
  w.String(room.name).Int(room.maxPlayers).Bool(room.isOpen).Bool(room.isVisible).Table(room.properties);
  w.Strings(room.lobbyKeys).Int(room.master).Int(peer.actor);
  w.Array(room.players.size());
  for (const auto& [actor, p] : room.players) w.Array(3).Int(actor).String(p.nickName).Table(p.properties);
  w.Array(room.objects.size());
  for (const auto& o : room.objects) {
    w.Array(7);
    WriteObject(w, o.data);
  }
  w.Array(room.events.size());
  for (const auto& e : room.events) w.Array(3).Int(e.code).Values(e.content).Int(e.sender);
  Send(peer.id, w.Take());
}

void RelayServer::LeaveRoom(Peer& peer, bool tellLeaver) {
  if (peer.room.empty()) return;
  auto it = m_Rooms.find(peer.room);
  const int actor = peer.actor;
  peer.room.clear();
  peer.actor = 0;
  peer.pendingStates.clear();
  peer.pendingCount = 0;
  if (tellLeaver) Send(peer.id, MessageWriter(Op::LeftRoom, 0).Take());
  if (it == m_Rooms.end()) return;
  detail::RelayRoom& room = it->second;
  room.players.erase(actor);
  // The leaver's objects and its room-cached events go with it; the others see the objects
  // destroyed through the PlayerLeft that follows.
  room.EraseCached([&](const net::InstantiateData& o) { return o.owner == actor; },
                   [&](const detail::CachedEvent& e) {
                     return e.sender == actor && e.caching == net::EventCaching::AddToRoomCache;
                   });
  MarkListing(room.name);
  if (room.players.empty()) {
    m_Rooms.erase(it);
    return;
  }
  Broadcast(room, MessageWriter(Op::PlayerLeft, 1).Int(actor).Take());
  if (room.master == actor) {
    room.master = room.players.begin()->first;  // the lowest actor number
    Broadcast(room, MessageWriter(Op::MasterChanged, 1).Int(room.master).Take());
  }
}

// --- properties ----------------------------------------------------------------------------

bool RelayServer::OnSetPlayerProperties(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  const auto actor = static_cast<int>(r.Int(0, net::kMaxActorNumber));
  const net::PropertyTable changes = r.Table();
  if (!r.Done()) return false;
  if (actor != peer.actor) {
    Refuse(peer, Op::SetPlayerProperties, ErrorCode::NotAllowed);
    return true;
  }
  auto& player = room.players.at(peer.actor);
  net::PropertyTable merged = player.properties;
  merged.Merge(changes);
  if (!ValidTable(changes) || merged.Size() > m_Config.maxPropertiesPerPlayer) {
    Refuse(peer, Op::SetPlayerProperties, ErrorCode::InvalidArguments);
    return true;
  }
  player.properties = std::move(merged);
  Broadcast(room, MessageWriter(Op::PlayerProperties, 2).Int(actor).Table(changes).Take());
  return true;
}

bool RelayServer::OnSetRoomProperties(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  const net::PropertyTable changes = r.Table();
  if (!r.Done()) return false;
  if (peer.actor != room.master) {
    Refuse(peer, Op::SetRoomProperties, ErrorCode::NotMaster);
    return true;
  }
  net::PropertyTable merged = room.properties;
  merged.Merge(changes);
  if (!ValidTable(changes) || merged.Size() > m_Config.maxPropertiesPerRoom) {
    Refuse(peer, Op::SetRoomProperties, ErrorCode::InvalidArguments);
    return true;
  }
  room.properties = std::move(merged);
  Broadcast(room, MessageWriter(Op::RoomProperties, 1).Table(changes).Take());
  for (const auto& [key, value] : changes)
    if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) != room.lobbyKeys.end()) MarkListing(room.name);
  return true;
}

bool RelayServer::OnSetRoomState(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  const bool open = r.Bool();
  const bool visible = r.Bool();
  if (!r.Done()) return false;
  if (peer.actor != room.master) {
    Refuse(peer, Op::SetRoomState, ErrorCode::NotMaster);
    return true;
  }
  room.isOpen = open;
  room.isVisible = visible;
  Broadcast(room, MessageWriter(Op::RoomState, 2).Bool(open).Bool(visible).Take());
  MarkListing(room.name);
  return true;
}

bool RelayServer::OnCloseConnection(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  const auto actor = static_cast<int>(r.Int(0, net::kMaxActorNumber));
  if (!r.Done()) return false;
  if (peer.actor != room.master) {
    Refuse(peer, Op::CloseConnection, ErrorCode::NotMaster);
    return true;
  }
  auto it = room.players.find(actor);
  if (it == room.players.end() || actor == peer.actor) {
    Refuse(peer, Op::CloseConnection, ErrorCode::InvalidArguments);
    return true;
  }
  Peer* target = FindPeer(it->second.peer);
  if (!target) return true;
  engine::Log::Info("relay: player {0} of room {1} closed by the master client", actor, room.name);
  const net::PeerId id = target->id;
  Forget(*target);
  m_Transport.Disconnect(id, static_cast<std::uint32_t>(net::DisconnectReason::ServerLogic));
  return true;
}

// --- events, objects, remote calls, state --------------------------------------------------

bool RelayServer::OnRaiseEvent(Peer& peer, detail::RelayRoom& room, MessageReader& r, net::Channel channel) {
  const auto code = static_cast<std::uint8_t>(r.Int(0, 255));
  std::vector<net::Value> content = r.Values();
  const auto receivers = static_cast<net::ReceiverGroup>(r.Int(0, 2));
  const auto caching = static_cast<net::EventCaching>(r.Int(0, 2));
  if (!r.Done()) return false;
  if (content.size() > m_Config.maxEventItems || !SaneValues(content)) {
    Refuse(peer, Op::RaiseEvent, ErrorCode::InvalidArguments);
    return true;
  }
  const auto message = MessageWriter(Op::EventRaised, 3).Int(code).Values(content).Int(peer.actor).Take();
  if (caching != net::EventCaching::DoNotCache) {
    if (room.events.size() >= m_Config.maxCachedEvents || room.cacheBytes + message.size() > m_Config.maxRoomCacheBytes) {
      Refuse(peer, Op::RaiseEvent, ErrorCode::LimitReached);
      return true;
    }
    room.events.push_back({code, content, peer.actor, caching, message.size()});
    room.cacheBytes += message.size();
  }
  switch (receivers) {
    case net::ReceiverGroup::Others: Broadcast(room, message, peer.actor, channel); break;
    case net::ReceiverGroup::All: Broadcast(room, message, 0, channel); break;
    case net::ReceiverGroup::MasterClient: Send(room.players.at(room.master).peer, message, channel); break;
  }
  return true;
}

bool RelayServer::OnInstantiate(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::InstantiateData d;
  d.viewId = static_cast<std::int32_t>(r.Int(1, INT32_MAX));
  d.templateName = r.String();
  const net::Value position = r.Val();
  const net::Value rotation = r.Val();
  d.group = static_cast<std::uint8_t>(r.Int(0, 255));
  d.data = r.Values();
  if (!r.Done() || !position.As<net::Vector3>() || !rotation.As<net::Quaternion>()) return false;
  d.position = *position.As<net::Vector3>();
  d.rotation = *rotation.As<net::Quaternion>();
  d.owner = peer.actor;
  if (net::ViewOwnerFromId(d.viewId) != peer.actor || d.viewId % net::kViewsPerActor == 0) {
    Refuse(peer, Op::Instantiate, ErrorCode::NotOwner);
    return true;
  }
  if (room.FindObject(d.viewId) || d.templateName.empty() || d.templateName.size() > m_Config.maxNameLength ||
      !ValidUtf8(d.templateName) || !detail::Finite(d.position) || !detail::UsableRotation(d.rotation) ||
      d.data.size() > m_Config.maxEventItems || !SaneValues(d.data)) {
    Refuse(peer, Op::Instantiate, ErrorCode::InvalidArguments);
    return true;
  }
  MessageWriter w(Op::Instantiated, 7);
  WriteObject(w, d);
  const auto message = w.Take();
  if (room.objects.size() >= m_Config.maxObjectsPerRoom || room.cacheBytes + message.size() > m_Config.maxRoomCacheBytes) {
    Refuse(peer, Op::Instantiate, ErrorCode::LimitReached);
    return true;
  }
  room.objects.push_back({d, message.size()});
  room.cacheBytes += message.size();
  Broadcast(room, message, peer.actor);
  return true;
}

bool RelayServer::OnDestroy(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  const auto viewId = static_cast<std::int32_t>(r.Int(1, INT32_MAX));
  if (!r.Done()) return false;
  const net::InstantiateData* object = room.FindObject(viewId);
  if (!object) {
    Refuse(peer, Op::Destroy, ErrorCode::InvalidArguments);
    return true;
  }
  if (object->owner != peer.actor) {
    Refuse(peer, Op::Destroy, ErrorCode::NotOwner);
    return true;
  }
  room.EraseCached([&](const net::InstantiateData& o) { return o.viewId == viewId; },
                   [](const detail::CachedEvent&) { return false; });
  Broadcast(room, MessageWriter(Op::Destroyed, 1).Int(viewId).Take(), peer.actor);
  return true;
}

bool RelayServer::OnRpc(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  const auto viewId = static_cast<std::int32_t>(r.Int(1, INT32_MAX));
  const std::string method = r.String();
  const auto targets = static_cast<net::ReceiverGroup>(r.Int(0, 2));
  const std::vector<net::Value> args = r.Values();
  if (!r.Done()) return false;
  const net::InstantiateData* object = room.FindObject(viewId);
  if (!object || object->owner != peer.actor) {
    Refuse(peer, Op::Rpc, ErrorCode::NotOwner);
    return true;
  }
  if (method.empty() || method.size() > m_Config.maxNameLength || !ValidUtf8(method) ||
      args.size() > m_Config.maxEventItems || !SaneValues(args)) {
    Refuse(peer, Op::Rpc, ErrorCode::InvalidArguments);
    return true;
  }
  const auto message = MessageWriter(Op::RpcCalled, 5)
                           .Int(viewId)
                           .String(method)
                           .Values(args)
                           .Int(peer.actor)
                           .Int(static_cast<std::int64_t>(ServerTimeMs()))
                           .Take();
  switch (targets) {
    // The sender runs its own call at once for All; the relay sends it to the others only.
    case net::ReceiverGroup::Others:
    case net::ReceiverGroup::All: Broadcast(room, message, peer.actor); break;
    case net::ReceiverGroup::MasterClient:
      if (room.master != peer.actor) Send(room.players.at(room.master).peer, message);
      break;
  }
  return true;
}

bool RelayServer::OnStateMessage(Peer& peer, std::span<const std::uint8_t> message, std::span<const std::uint8_t> body) {
  // The bound is on the body, whichever framing (bin8 or bin16) carried it.
  if (body.size() > m_Config.maxStateBytes) return false;
  const auto view = net::ValidateState(body);
  if (!view) return false;
  auto roomIt = m_Rooms.find(peer.room);
  if (peer.room.empty() || roomIt == m_Rooms.end()) return true;  // may race a leave: ignore
  if (net::ViewOwnerFromId(*view) != peer.actor || !SaneState(body)) {
    ++m_Stats.refused;  // not the owner, or numbers no client can use: never relayed
    return true;
  }
  const detail::RelayRoom& room = roomIt->second;
  if (m_Config.batchWindowMs == 0) {
    Broadcast(room, message, peer.actor, net::Channel::Unreliable);
    return true;
  }
  for (const auto& [actor, player] : room.players) {
    if (actor == peer.actor) continue;
    Peer* target = FindPeer(player.peer);
    if (!target) continue;
    // Keep one batch under a safe datagram size.
    if (target->pendingStates.size() + body.size() + BinFrameBytes(body.size()) > kBatchBytes) FlushBatch(*target);
    AppendBin(target->pendingStates, body);
    ++target->pendingCount;
  }
  return true;
}

void RelayServer::FlushBatch(Peer& peer) {
  if (peer.pendingCount == 0) return;
  // [StateBatch, bin, bin, ...]: the array header, the op code, then the framed bodies.
  std::vector<std::uint8_t> message;
  message.reserve(peer.pendingStates.size() + 4);
  const std::size_t items = peer.pendingCount + 1;
  if (items <= 15) {
    message.push_back(static_cast<std::uint8_t>(0x90 | items));
  } else {
    message.push_back(0xDC);
    message.push_back(static_cast<std::uint8_t>(items >> 8));
    message.push_back(static_cast<std::uint8_t>(items));
  }
  message.push_back(static_cast<std::uint8_t>(Op::StateBatch));
  message.insert(message.end(), peer.pendingStates.begin(), peer.pendingStates.end());
  Send(peer.id, message, net::Channel::Unreliable);
  peer.pendingStates.clear();
  peer.pendingCount = 0;
}

void RelayServer::FlushBatches() {
  for (auto& [id, peer] : m_Peers) FlushBatch(peer);
}

// --- lobby ---------------------------------------------------------------------------------

namespace {

void WriteRoomInfo(MessageWriter& w, const std::string& name, const detail::RelayRoom* room) {
  w.Array(7);
  if (room && room->Listed()) {
    w.String(name).Int(static_cast<int>(room->players.size())).Int(room->maxPlayers).Bool(room->isOpen);
    w.Bool(room->isVisible).Bool(false).Table(room->properties.Only(room->lobbyKeys));
  } else {
    w.String(name).Int(0).Int(room ? room->maxPlayers : 0).Bool(room && room->isOpen);
    w.Bool(room && room->isVisible).Bool(true).Table({});
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> RelayServer::RoomListMessages(
    const std::vector<std::pair<std::string, const detail::RelayRoom*>>& entries) const {
  // Each entry's size first (as a one-entry list, less that list's own header), then as many
  // entries per message as fit; an entry larger than the bound goes alone.
  constexpr std::size_t kListHeader = 6;  // array of 2, op code, array header of up to 3 bytes
  std::vector<std::size_t> sizes;
  sizes.reserve(entries.size());
  for (const auto& [name, room] : entries) {
    MessageWriter one(Op::RoomList, 1);
    one.Array(1);
    WriteRoomInfo(one, name, room);
    sizes.push_back(one.Take().size());
  }
  std::vector<std::vector<std::uint8_t>> messages;
  std::size_t first = 0;
  while (first < entries.size()) {
    std::size_t end = first + 1;
    std::size_t bytes = kListHeader + sizes[first];
    while (end < entries.size() && bytes + sizes[end] <= m_Config.maxRoomListBytes) bytes += sizes[end++];
    MessageWriter w(Op::RoomList, 1);
    w.Array(end - first);
    for (std::size_t i = first; i < end; ++i) WriteRoomInfo(w, entries[i].first, entries[i].second);
    messages.push_back(w.Take());
    first = end;
  }
  return messages;
}

void RelayServer::SendFullRoomList(Peer& peer) {
  // What the lobby has announced and still lists: a room that appeared since the last list
  // window comes with that window's changes, as it does to every member, so a room created and
  // removed within one window reaches nobody.
  std::vector<std::pair<std::string, const detail::RelayRoom*>> entries;
  for (const auto& name : m_Listed) {
    auto it = m_Rooms.find(name);
    if (it != m_Rooms.end() && it->second.Listed()) entries.emplace_back(name, &it->second);
  }
  if (entries.empty()) {
    Send(peer.id, MessageWriter(Op::RoomList, 1).Array(0).Take());
    return;
  }
  for (const auto& message : RoomListMessages(entries)) Send(peer.id, message);
}

void RelayServer::SendRoomListChanges() {
  if (m_ListingChanged.empty()) return;
  std::vector<std::string> changed;
  for (const auto& name : m_ListingChanged) {
    auto it = m_Rooms.find(name);
    const bool listedNow = it != m_Rooms.end() && it->second.Listed();
    const bool listedBefore = m_Listed.contains(name);
    if (listedNow) m_Listed.insert(name);
    else m_Listed.erase(name);
    if (listedNow || listedBefore) changed.push_back(name);  // a room never listed stays unmentioned
  }
  m_ListingChanged.clear();
  if (changed.empty()) return;
  std::vector<std::pair<std::string, const detail::RelayRoom*>> entries;
  for (const auto& name : changed) {
    auto it = m_Rooms.find(name);
    entries.emplace_back(name, it == m_Rooms.end() ? nullptr : &it->second);
  }
  m_Recipients.clear();
  for (const auto& [id, peer] : m_Peers)
    if (peer.inLobby) m_Recipients.push_back(id);
  for (const auto& message : RoomListMessages(entries)) {
    const std::size_t sent = m_Transport.SendToMany(m_Recipients, net::Channel::Reliable, message);
    m_Stats.messagesOut += sent;
    m_Stats.bytesOut += sent * message.size();
  }
}

}  // namespace relay
