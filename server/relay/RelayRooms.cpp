// The relay's room operations: matchmaking, properties, events, objects, remote calls, state.

#include "server/relay/RelayServer.h"

#include "platform/engine/Log.h"
#include "platform/net/Messages.h"
#include "platform/net/StateCodec.h"
#include "server/relay/detail/ValueChecks.h"

#include <algorithm>

namespace relay {

using net::ErrorCode;
using net::MessageReader;
using net::Op;
using detail::SaneValues;
using detail::ValidUtf8;

namespace {

// BatchState measures a batch against this before adding: one holding 1150 bytes that is offered a
// body framed to 60 would reach 1210, so it is sent first and the body starts a new batch.
constexpr std::size_t kBatchBytes = 1200;

}  // namespace

// --- matchmaking ---------------------------------------------------------------------------

bool RelayServer::OnCreateRoom(Peer& peer, MessageReader& r) {
  net::msg::CreateRoom m;
  // False stands for a message that cannot be decoded or that makes no sense in the peer's state,
  // here a peer already in a room. A request that is well formed but denied gets an answer through
  // Refuse and returns true.
  if (!net::msg::Decode(r, m) || !peer.room.empty()) return false;
  const std::string& name = m.name;
  const bool visible = m.options.isVisible;
  const bool open = m.options.isOpen;
  const int maxPlayers = m.options.maxPlayers;
  const net::PropertyTable& props = m.options.customProperties;
  // Not const, unlike the references above, because the list is moved into the new room further
  // down.
  std::vector<std::string>& lobbyKeys = m.options.customRoomPropertiesForLobby;
  if (name.empty() || name.size() > m_Config.maxNameLength || !ValidUtf8(name) || !ValidTable(props) ||
      props.Size() > m_Config.maxPropertiesPerRoom || lobbyKeys.size() > m_Config.maxPropertiesPerRoom ||
      !detail::SaneStrings(lobbyKeys)) {
    Refuse(peer, Op::CreateRoom, ErrorCode::InvalidArguments);
    return true;
  }
  // Checked ahead of the directory, so a name held by this relay is refused without asking it.
  if (m_Rooms.contains(name)) {
    Refuse(peer, Op::CreateRoom, ErrorCode::RoomExists);
    return true;
  }
  // On false DirectoryCreate has already answered the peer with a refusal or a redirect, so
  // nothing more may be sent. On true the name is claimed for this relay; it has tested for a full
  // relay before claiming, so the limit below leaves no claim behind.
  if (m_Directory && !DirectoryCreate(peer, name)) return true;
  if (m_Rooms.size() >= m_Config.maxRooms) {
    Refuse(peer, Op::CreateRoom, ErrorCode::LimitReached);
    return true;
  }
  detail::RelayRoom room;
  room.name = name;
  room.isVisible = visible;
  room.isOpen = open;
  // With the default cap of 16, a request for 0 gives 16, one for 40 gives 16 and one for 8 stays
  // 8.
  room.maxPlayers = maxPlayers == 0 ? m_Config.maxPlayersPerRoom : std::min<int>(maxPlayers, m_Config.maxPlayersPerRoom);
  // A key sent with a nil value creates no property; the room starts without it.
  for (const auto& [key, value] : props)
    if (!value.IsNil()) room.properties.Set(key, value);
  room.lobbyKeys = std::move(lobbyKeys);
  // EnterRoom keeps a pointer to the room in the peer, so it must be given the element inside
  // m_Rooms and not the local that was moved from.
  auto& stored = m_Rooms.emplace(name, std::move(room)).first->second;
  EnterRoom(peer, stored);
  return true;
}

bool RelayServer::OnJoinRoom(Peer& peer, MessageReader& r) {
  net::msg::JoinRoom m;
  if (!net::msg::Decode(r, m) || !peer.room.empty()) return false;
  auto it = m_Rooms.find(m.name);
  if (!ValidUtf8(m.name)) {
    Refuse(peer, Op::JoinRoom, ErrorCode::InvalidArguments);
  } else if (it == m_Rooms.end()) {
    // DirectoryJoin returns true when the directory names no holder, or names this relay although
    // the room is not here; both end as not found. On false it has already sent a redirect or a
    // refusal.
    if (!m_Directory || DirectoryJoin(peer, m.name)) Refuse(peer, Op::JoinRoom, ErrorCode::RoomNotFound);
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
  net::msg::JoinRandom m;
  if (!net::msg::Decode(r, m) || !peer.room.empty()) return false;
  const net::PropertyTable& filter = m.filter;
  const auto maxPlayers = static_cast<int>(m.maxPlayers);
  if (!detail::SaneTable(filter)) {
    Refuse(peer, Op::JoinRandom, ErrorCode::InvalidArguments);
    return true;
  }
  // DirectoryJoinRandom does the whole job, local rooms included: it enters the peer, redirects it
  // or refuses it, so its result is not needed here.
  if (m_Directory) {
    DirectoryJoinRandom(peer, filter, maxPlayers);
    return true;
  }
  std::vector<detail::RelayRoom*> matches;
  for (auto& [name, room] : m_Rooms) {
    if (!room.isOpen || !room.isVisible || room.Full()) continue;
    // 0 accepts any capacity; otherwise it must be equal, not just large enough. The stored
    // capacity is the capped one: under a cap of 16, a room asked for with 40 is found by 16 and
    // not by 40.
    if (maxPlayers != 0 && room.maxPlayers != maxPlayers) continue;
    if (!room.properties.Matches(filter)) continue;
    matches.push_back(&room);
  }
  if (matches.empty()) {
    Refuse(peer, Op::JoinRandom, ErrorCode::NoMatchFound);
    return true;
  }
  // Both ends are inclusive, so three matches draw from 0 to 2. The return for no matches above
  // keeps size() - 1 from wrapping round.
  std::uniform_int_distribution<std::size_t> pick(0, matches.size() - 1);
  EnterRoom(peer, *matches[pick(m_Random)]);
  return true;
}

// Shared end of creating, joining and random matchmaking. The callers check that the room is open
// and has space; nothing is checked again here.
void RelayServer::EnterRoom(Peer& peer, detail::RelayRoom& room) {
  LeaveLobby(peer);
  const int actor = room.TakeActor();  // never 0: a room holds at most 255 players
  // The name and the pointer are set together here and cleared together in LeaveRoom. The pointer
  // refers into m_Rooms, so it must not outlive the room's entry there.
  peer.room = room.name;
  peer.inRoom = &room;
  peer.actor = actor;
  // The states gathered so far go to the members they were sent to; the newcomer's batches
  // start with what is sent after it came in.
  FlushRoomBatch(room);
  detail::RoomPlayer player;
  player.peer = peer.id;
  player.nickName = peer.nickName;
  player.sharesBatch = peer.SharesBatch();
  // sharingPlayers must equal the number of players whose sharesBatch is set, since BatchState
  // decides from it which batches to fill. LeaveRoom takes it down by the flag stored in the
  // player.
  if (player.sharesBatch) ++room.sharingPlayers;
  room.players[actor] = player;
  // 0 means no master yet, which works because actor numbers are never 0. The first player to
  // enter a new room becomes its master.
  if (room.master == 0) room.master = actor;
  // Sent after the player and master are stored, so the snapshot includes the newcomer itself. The
  // others learn of it from PlayerJoined, which leaves the newcomer out.
  SendJoined(peer, room);
  Broadcast(room, net::msg::Encode(net::msg::PlayerJoined{net::Player{actor, peer.nickName, {}, false}}), actor);
  MarkListing(room.name);
}

// Sends the state a late joiner has to start from in one message: room settings, players with
// their properties, live objects and cached events. What is not stored in the room, such as remote
// calls and state messages, is not replayed.
void RelayServer::SendJoined(Peer& peer, const detail::RelayRoom& room) {
  net::msg::Joined m;
  m.room.name = room.name;
  m.room.maxPlayers = room.maxPlayers;
  m.room.isOpen = room.isOpen;
  m.room.isVisible = room.isVisible;
  m.room.customProperties = room.properties;
  m.room.propertiesListedInLobby = room.lobbyKeys;
  m.room.masterClientId = room.master;
  for (const auto& [actor, p] : room.players) m.room.players[actor] = net::Player{actor, p.nickName, p.properties, false};
  m.localActor = peer.actor;
  for (const auto& o : room.objects) m.objects.push_back(o.data);
  for (const auto& e : room.events) m.events.push_back(net::EventData{e.code, e.content, e.sender});
  Send(peer.id, net::msg::Encode(m));
}

// Does nothing for a peer in no room. The peer's side is cleared first and the room is then
// updated from the saved iterator and actor number, so both have to be read before the clearing.
void RelayServer::LeaveRoom(Peer& peer, bool tellLeaver) {
  if (peer.room.empty()) return;
  auto it = m_Rooms.find(peer.room);
  const int actor = peer.actor;
  peer.room.clear();
  peer.inRoom = nullptr;
  peer.actor = 0;
  // States waiting for this peer belong to the room it is leaving and must not reach it
  // afterwards.
  peer.pendingStates.Clear();
  if (tellLeaver) Send(peer.id, net::msg::Encode(net::msg::LeftRoom{}));
  if (it == m_Rooms.end()) return;
  detail::RelayRoom& room = it->second;
  if (auto player = room.players.find(actor); player != room.players.end()) {
    if (player->second.sharesBatch) --room.sharingPlayers;
    room.players.erase(player);
  }
  // What the room gathered goes to those still in it, the leaver's own last states included;
  // none of it follows the leaver out.
  FlushRoomBatch(room);
  // The leaver's objects and its room-cached events go with it; the others see the objects
  // destroyed through the PlayerLeft that follows.
  room.EraseCached([&](const net::InstantiateData& o) { return o.owner == actor; },
                   [&](const detail::CachedEvent& e) {
                     // Events cached in another mode stay for later joiners after their sender has
                     // left, still carrying its actor number.
                     return e.sender == actor && e.caching == net::EventCaching::AddToRoomCache;
                   });
  // Must come before the erase below, which ends the life of room. The marked name is enough for a
  // vanished room to be announced as removed.
  MarkListing(room.name);
  if (room.players.empty()) {
    m_Rooms.erase(it);
    return;
  }
  // The departure is announced before any change of master. The return above guarantees that
  // someone is left to take over.
  Broadcast(room, net::msg::Encode(net::msg::PlayerLeft{actor}));
  if (room.master == actor) {
    room.master = room.players.begin()->first;  // the lowest actor number
    Broadcast(room, net::msg::Encode(net::msg::MasterChanged{room.master}));
  }
}

// --- properties ----------------------------------------------------------------------------

bool RelayServer::OnSetPlayerProperties(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::msg::SetPlayerProperties m;
  if (!net::msg::Decode(r, m)) return false;
  const auto actor = static_cast<int>(m.actor);
  const net::PropertyTable& changes = m.properties;
  // A player may change its own properties only; the master client gets no exception.
  if (actor != peer.actor) {
    Refuse(peer, Op::SetPlayerProperties, ErrorCode::NotAllowed);
    return true;
  }
  auto& player = room.players.at(peer.actor);
  // Merged in a copy, so a refused change leaves the stored table as it was. The bound applies to
  // the result: with a limit of 32, a player holding 30 keys may overwrite 5 of them but not add 3
  // new ones.
  net::PropertyTable merged = player.properties;
  merged.Merge(changes);
  if (!ValidTable(changes) || merged.Size() > m_Config.maxPropertiesPerPlayer) {
    Refuse(peer, Op::SetPlayerProperties, ErrorCode::InvalidArguments);
    return true;
  }
  player.properties = std::move(merged);
  // Carries the changes and not the merged table, so receivers have to merge them in the same way.
  Broadcast(room, net::msg::Encode(net::msg::PlayerProperties{actor, changes}));
  return true;
}

bool RelayServer::OnSetRoomProperties(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::msg::SetRoomProperties m;
  if (!net::msg::Decode(r, m)) return false;
  const net::PropertyTable& changes = m.properties;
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
  Broadcast(room, net::msg::Encode(net::msg::RoomProperties{changes}));
  if (m_Directory) m_DirectoryChanged.insert(room.name);  // random joins match on every property
  // The lobby sees just the keys named in lobbyKeys, so a change to other properties needs no new
  // listing.
  for (const auto& [key, value] : changes)
    if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) != room.lobbyKeys.end()) MarkListing(room.name);
  return true;
}

bool RelayServer::OnSetRoomState(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::msg::SetRoomState m;
  if (!net::msg::Decode(r, m)) return false;
  if (peer.actor != room.master) {
    Refuse(peer, Op::SetRoomState, ErrorCode::NotMaster);
    return true;
  }
  // Both flags are replaced at once. They decide whether OnJoinRoom and OnJoinRandom let further
  // players in; those already inside stay.
  room.isOpen = m.open;
  room.isVisible = m.visible;
  Broadcast(room, net::msg::Encode(net::msg::RoomState{m.open, m.visible}));
  MarkListing(room.name);
  return true;
}

bool RelayServer::OnCloseConnection(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::msg::CloseConnection m;
  if (!net::msg::Decode(r, m)) return false;
  const auto actor = static_cast<int>(m.actor);
  if (peer.actor != room.master) {
    Refuse(peer, Op::CloseConnection, ErrorCode::NotMaster);
    return true;
  }
  auto it = room.players.find(actor);
  // The master cannot close itself this way.
  if (it == room.players.end() || actor == peer.actor) {
    Refuse(peer, Op::CloseConnection, ErrorCode::InvalidArguments);
    return true;
  }
  Peer* target = FindPeer(it->second.peer);
  if (!target) return true;
  engine::Log::Info("relay: player {0} of room {1} closed by the master client", actor, room.name);
  // Copied first because target is not to be used once Forget has run, while the transport still
  // needs the id.
  const net::PeerId id = target->id;
  Forget(*target);
  m_Transport.Disconnect(id, static_cast<std::uint32_t>(net::DisconnectReason::ServerLogic));
  return true;
}

// --- events, objects, remote calls, state --------------------------------------------------

bool RelayServer::OnRaiseEvent(Peer& peer, detail::RelayRoom& room, MessageReader& r, net::Channel channel) {
  net::msg::RaiseEvent m;
  if (!net::msg::Decode(r, m)) return false;
  const std::uint8_t code = m.code;
  const std::vector<net::Value>& content = m.content;
  const net::ReceiverGroup receivers = m.receivers;
  const net::EventCaching caching = m.caching;
  if (content.size() > m_Config.maxEventItems || !SaneValues(content)) {
    Refuse(peer, Op::RaiseEvent, ErrorCode::InvalidArguments);
    return true;
  }
  // Encoded before the cache check because the encoded size is what the event is charged for. The
  // sender is taken from the peer, not from the message.
  const auto message = net::msg::Encode(net::msg::EventRaised{net::EventData{code, content, peer.actor}});
  // Caching is independent of the receivers: a cached event reaches later joiners even if it was
  // raised for the master client alone. One that does not fit is refused outright and delivered to
  // nobody: with 65000 bytes cached and a bound of 65536, a 600-byte event fails.
  if (caching != net::EventCaching::DoNotCache) {
    if (room.events.size() >= m_Config.maxCachedEvents || room.cacheBytes + message.size() > m_Config.maxRoomCacheBytes) {
      Refuse(peer, Op::RaiseEvent, ErrorCode::LimitReached);
      return true;
    }
    // The size is kept beside the entry and added to cacheBytes; the two must stay in step.
    room.events.push_back({code, content, peer.actor, caching, message.size()});
    room.cacheBytes += message.size();
  }
  switch (receivers) {
    case net::ReceiverGroup::Others: Broadcast(room, message, peer.actor, channel); break;
    // 0 excludes nobody, as no actor has that number, so the sender gets its own event back.
    case net::ReceiverGroup::All: Broadcast(room, message, 0, channel); break;
    case net::ReceiverGroup::MasterClient: Send(room.players.at(room.master).peer, message, channel); break;
  }
  return true;
}

bool RelayServer::OnInstantiate(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::msg::Instantiate m;
  if (!net::msg::Decode(r, m)) return false;
  net::InstantiateData& d = m.object;
  // Overwrites whatever owner the client sent, so what is stored and relayed names the real
  // sender.
  d.owner = peer.actor;
  // The id must belong to the sender's own range, and a multiple of kViewsPerActor is refused even
  // then.
  if (net::ViewOwnerFromId(d.viewId) != peer.actor || d.viewId % net::kViewsPerActor == 0) {
    Refuse(peer, Op::Instantiate, ErrorCode::NotOwner);
    return true;
  }
  // Refusing an id already in use keeps view ids unique in the room, which OnDestroy and OnRpc
  // depend on when they look an object up by id.
  if (room.FindObject(d.viewId) || d.templateName.empty() || d.templateName.size() > m_Config.maxNameLength ||
      !ValidUtf8(d.templateName) || !detail::Finite(d.position) || !detail::UsableRotation(d.rotation) ||
      d.data.size() > m_Config.maxEventItems || !SaneValues(d.data)) {
    Refuse(peer, Op::Instantiate, ErrorCode::InvalidArguments);
    return true;
  }
  const auto message = net::msg::Encode(net::msg::Instantiated{d});
  if (room.objects.size() >= m_Config.maxObjectsPerRoom || room.cacheBytes + message.size() > m_Config.maxRoomCacheBytes) {
    Refuse(peer, Op::Instantiate, ErrorCode::LimitReached);
    return true;
  }
  room.objects.push_back({d, message.size()});
  room.cacheBytes += message.size();
  // The sender is left out and gets no confirmation; it hears back only when refused.
  Broadcast(room, message, peer.actor);
  return true;
}

bool RelayServer::OnDestroy(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::msg::Destroy m;
  if (!net::msg::Decode(r, m)) return false;
  const std::int32_t viewId = m.viewId;
  const net::InstantiateData* object = room.FindObject(viewId);
  if (!object) {
    Refuse(peer, Op::Destroy, ErrorCode::InvalidArguments);
    return true;
  }
  if (object->owner != peer.actor) {
    Refuse(peer, Op::Destroy, ErrorCode::NotOwner);
    return true;
  }
  // The object pointer must not be used after this. Cached events are untouched, even those raised
  // by the same player.
  room.EraseCached([&](const net::InstantiateData& o) { return o.viewId == viewId; },
                   [](const detail::CachedEvent&) { return false; });
  Broadcast(room, net::msg::Encode(net::msg::Destroyed{viewId}), peer.actor);
  return true;
}

bool RelayServer::OnRpc(Peer& peer, detail::RelayRoom& room, MessageReader& r) {
  net::msg::Rpc m;
  if (!net::msg::Decode(r, m)) return false;
  const std::int32_t viewId = m.viewId;
  const std::string& method = m.method;
  const net::ReceiverGroup targets = m.targets;
  const std::vector<net::Value>& args = m.args;
  const net::InstantiateData* object = room.FindObject(viewId);
  // An unknown view and another player's view get the same answer, so a call that races the
  // object's destruction is refused as NotOwner.
  if (!object || object->owner != peer.actor) {
    Refuse(peer, Op::Rpc, ErrorCode::NotOwner);
    return true;
  }
  if (method.empty() || method.size() > m_Config.maxNameLength || !ValidUtf8(method) ||
      args.size() > m_Config.maxEventItems || !SaneValues(args)) {
    Refuse(peer, Op::Rpc, ErrorCode::InvalidArguments);
    return true;
  }
  const auto message = net::msg::Encode(
      net::msg::RpcCalled{viewId, method, args, peer.actor, static_cast<std::int64_t>(ServerTimeMs())});
  switch (targets) {
    // The sender runs its own call at once for All; the relay sends it to the others only.
    case net::ReceiverGroup::Others:
    case net::ReceiverGroup::All: Broadcast(room, message, peer.actor); break;
    case net::ReceiverGroup::MasterClient:
      // A master calling itself gets nothing back, unlike in OnRaiseEvent, where the master
      // receives its own event.
      if (room.master != peer.actor) Send(room.players.at(room.master).peer, message);
      break;
  }
  return true;
}

// message is the whole message as received and body the state inside it. Layout and size are
// checked even for a peer in no room, so a malformed state returns false there too.
bool RelayServer::OnStateMessage(Peer& peer, std::span<const std::uint8_t> message, std::span<const std::uint8_t> body) {
  // The bound is on the body, whichever framing (bin8 or bin16) carried it.
  if (body.size() > m_Config.maxStateBytes) return false;
  const auto state = net::DecodeState(body);  // one pass checks the layout and keeps the items
  if (!state) return false;
  if (!peer.inRoom) return true;  // may race a leave: ignore
  if (net::ViewOwnerFromId(state->viewId) != peer.actor || !SaneValues(state->items)) {
    ++m_Stats.refused;  // not the owner, or numbers no client can use: never relayed
    return true;
  }
  detail::RelayRoom& room = *peer.inRoom;
  if (m_Config.batchWindowMs == 0) {
    // Without a batch window the received bytes go on unchanged, with no second encoding. A batch
    // takes the bare body instead, because it adds framing of its own.
    Broadcast(room, message, peer.actor, net::Channel::Unreliable);
    return true;
  }
  BatchState(peer, room, body);
  return true;
}

void RelayServer::BatchState(Peer& sender, detail::RelayRoom& room, std::span<const std::uint8_t> body) {
  const std::size_t framed = net::msg::StateBatchBuilder::FramedSize(body);
  // The shared batch, when someone other than the sender takes it. One message for the whole
  // room: the sender gets its own state back among the others' and skips it.
  const int othersSharing = room.sharingPlayers - (sender.SharesBatch() ? 1 : 0);
  // With three sharing players, one of them the sender, two others take the batch. If the sender
  // is the only one sharing, the result is 0 and the batch is not filled.
  if (othersSharing > 0) {
    if (room.batch.Bytes() + framed > kBatchBytes) FlushRoomBatch(room);  // one batch stays one datagram
    if (room.batch.Empty()) {
      room.batchDue = m_Clock.NowMs() + m_Config.batchWindowMs;
      // Added only when a batch goes from empty to filled. The same window is added each time, so
      // the entries stay in order of time and FlushBatches can stop at the first that is not due.
      m_BatchesDue.emplace_back(room.batchDue, room.name);
    }
    room.batch.Add(body);
  }
  // When all players take the shared batch there is nobody left to serve one by one.
  if (static_cast<std::size_t>(room.sharingPlayers) == room.players.size()) return;
  // Version 2 peers: a batch each, without their own states.
  for (const auto& [actor, player] : room.players) {
    if (actor == sender.actor || player.sharesBatch) continue;
    Peer* target = FindPeer(player.peer);
    if (!target) continue;
    if (target->pendingStates.Bytes() + framed > kBatchBytes) FlushBatch(*target);
    target->pendingStates.Add(body);
    // These peers share one window across all rooms, opened by the first state to wait. Later
    // states do not push it back.
    if (!m_PeerBatchesPending) m_LastBatchFlush = m_Clock.NowMs();  // their window opens now
    m_PeerBatchesPending = true;
  }
}

void RelayServer::FlushRoomBatch(detail::RelayRoom& room) {
  if (room.batch.Empty()) return;
  // m_Recipients is a scratch list shared with the lobby code, so each use has to clear and refill
  // it.
  m_Recipients.clear();
  for (const auto& [actor, player] : room.players)
    if (player.sharesBatch) m_Recipients.push_back(player.peer);
  const std::vector<std::uint8_t> message = room.batch.Take();
  const std::size_t sent = m_Transport.SendToMany(m_Recipients, net::Channel::Unreliable, message);
  m_Stats.messagesOut += sent;
  // Counted per recipient: a 500-byte batch sent to three adds 1500.
  m_Stats.bytesOut += sent * message.size();
}

void RelayServer::FlushBatch(Peer& peer) {
  if (peer.pendingStates.Empty()) return;
  Send(peer.id, peer.pendingStates.Take(), net::Channel::Unreliable);
}

// Sends what is due by now or, with all set, everything that is waiting whatever its window.
void RelayServer::FlushBatches(std::uint64_t now, bool all) {
  if (all) {
    for (auto& [name, room] : m_Rooms) FlushRoomBatch(room);
    m_BatchesDue.clear();
  }
  while (!m_BatchesDue.empty() && m_BatchesDue.front().first <= now) {
    // Looked up by name because the room may be gone by now. Say an entry is due at 100 but the
    // room flushed early and refilled with batchDue 130: at 110 the old entry is dropped and the
    // batch waits for its own.
    const auto room = m_Rooms.find(m_BatchesDue.front().second);
    // A room that flushed early has a later entry of its own.
    if (room != m_Rooms.end() && room->second.batchDue <= now) FlushRoomBatch(room->second);
    m_BatchesDue.pop_front();
  }
  if (m_PeerBatchesPending && (all || now - m_LastBatchFlush >= m_Config.batchWindowMs)) {
    for (auto& [id, peer] : m_Peers) FlushBatch(peer);
    m_PeerBatchesPending = false;
    m_LastBatchFlush = now;
  }
}

// --- lobby ---------------------------------------------------------------------------------

namespace {

// A room as the lobby lists it; a room that left the list (or is gone) as a removal.
net::RoomInfo ListingOf(const std::string& name, const detail::RelayRoom* room) {
  // room is null when the room no longer exists. A room that exists but is not listed gives a
  // removal too, with its real capacity and flags.
  net::RoomInfo info;
  info.name = name;
  if (room && room->Listed()) {
    info.playerCount = static_cast<int>(room->players.size());
    info.maxPlayers = room->maxPlayers;
    info.isOpen = room->isOpen;
    info.isVisible = room->isVisible;
    info.removedFromList = false;
    info.customProperties = room->properties.Only(room->lobbyKeys);
  } else {
    info.playerCount = 0;
    info.maxPlayers = room ? room->maxPlayers : 0;
    info.isOpen = room && room->isOpen;
    info.isVisible = room && room->isVisible;
    info.removedFromList = true;
  }
  return info;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> RelayServer::RoomListMessages(
    const std::vector<std::pair<std::string, const detail::RelayRoom*>>& entries) const {
  std::vector<net::RoomInfo> infos;
  infos.reserve(entries.size());
  for (const auto& [name, room] : entries) infos.push_back(ListingOf(name, room));
  return RoomListMessages(infos);
}

std::vector<std::vector<std::uint8_t>> RelayServer::RoomListMessages(const std::vector<net::RoomInfo>& infos) const {
  // Each entry's size first (as a one-entry list, less that list's own header), then as many
  // entries per message as fit; an entry larger than the bound goes alone.
  constexpr std::size_t kListHeader = 6;  // array of 2, op code, array header of up to 3 bytes
  std::vector<std::size_t> sizes;
  sizes.reserve(infos.size());
  for (const net::RoomInfo& info : infos) {
    net::msg::RoomList one;
    one.rooms.push_back(info);
    // This counts the framing of the one-entry list as well, so the sums below run slightly high
    // and a message of several entries stays within the bound.
    sizes.push_back(net::msg::Encode(one).size());
  }
  std::vector<std::vector<std::uint8_t>> messages;
  std::size_t first = 0;
  // At least one entry is taken per round, so the loop ends even when an entry exceeds the bound.
  // With a bound of 16384 and sizes of 8000, two entries make 16006 and the third starts a new
  // message. An empty input gives no message at all.
  while (first < infos.size()) {
    std::size_t end = first + 1;
    std::size_t bytes = kListHeader + sizes[first];
    while (end < infos.size() && bytes + sizes[end] <= m_Config.maxRoomListBytes) bytes += sizes[end++];
    net::msg::RoomList list;
    list.rooms.assign(infos.begin() + static_cast<std::ptrdiff_t>(first), infos.begin() + static_cast<std::ptrdiff_t>(end));
    messages.push_back(net::msg::Encode(list));
    first = end;
  }
  return messages;
}

void RelayServer::SendFullRoomList(Peer& peer) {
  // What the lobby has announced and still lists: a room that appeared since the last list
  // window comes with that window's changes, as it does to every member, so a room created and
  // removed within one window reaches nobody.
  if (m_Directory) {
    std::vector<net::RoomInfo> infos;
    for (const auto& [name, info] : m_DirectoryListing) infos.push_back(info);
    // RoomListMessages yields nothing for an empty list, so an empty one is sent explicitly to
    // tell the client that there are no rooms.
    if (infos.empty()) Send(peer.id, net::msg::Encode(net::msg::RoomList{}));
    for (const auto& message : RoomListMessages(infos)) Send(peer.id, message);
    return;
  }
  std::vector<std::pair<std::string, const detail::RelayRoom*>> entries;
  for (const auto& name : m_Listed) {
    auto it = m_Rooms.find(name);
    // m_Listed follows the last announcement, so a room may have closed or gone since; it is
    // skipped here.
    if (it != m_Rooms.end() && it->second.Listed()) entries.emplace_back(name, &it->second);
  }
  if (entries.empty()) {
    Send(peer.id, net::msg::Encode(net::msg::RoomList{}));
    return;
  }
  for (const auto& message : RoomListMessages(entries)) Send(peer.id, message);
}

// Announces the difference between m_Listed, which is what the lobby was last told, and the rooms
// as they are now. m_Listed is updated even with nobody in the lobby, because SendFullRoomList
// starts from it.
void RelayServer::SendRoomListChanges() {
  if (m_ListingChanged.empty()) return;
  std::vector<std::string> changed;
  for (const auto& name : m_ListingChanged) {
    auto it = m_Rooms.find(name);
    const bool listedNow = it != m_Rooms.end() && it->second.Listed();
    const bool listedBefore = m_Listed.contains(name);
    if (listedNow) m_Listed.insert(name);
    else m_Listed.erase(name);
    // Listed now means an addition or an update; listed only before means a removal.
    if (listedNow || listedBefore) changed.push_back(name);  // a room never listed stays unmentioned
  }
  m_ListingChanged.clear();
  if (changed.empty()) return;
  std::vector<std::pair<std::string, const detail::RelayRoom*>> entries;
  for (const auto& name : changed) {
    auto it = m_Rooms.find(name);
    // A null pointer makes ListingOf write the entry as a removal.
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
