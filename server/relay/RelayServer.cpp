/*
 * Handles a relay's connections: it takes transport events, checks each sender's rate, message
 * size and greeting, and passes operations on to the lobby and room handlers. Service drives it,
 * handling the events that arrived, then the timed work, then flushing. m_Peers holds the accepted
 * connections and m_PerAddress counts them by address, so OnConnected and Forget change the two
 * together. A handler that returns false gets its sender dropped by OnReceived; one that returns
 * true has dealt with the message, even if that meant dropping the peer itself.
 */
#include "server/relay/RelayServer.h"

#include "platform/engine/Log.h"
#include "platform/net/Messages.h"
#include "platform/net/StateCodec.h"
#include "server/relay/detail/ValueChecks.h"

#include <fmt/format.h>

#include <algorithm>

namespace relay {

using net::ErrorCode;
using net::MessageReader;
using net::Op;
using detail::SaneTable;
using detail::ValidUtf8;

namespace {

// How often the send queues are looked at; between two looks a queue can grow by what this much
// traffic adds.
constexpr std::uint64_t kQueueCheckMs = 100;

// The reader has one bound per kind of value, so it gets the larger of the config's two, and the
// narrower one is checked per field later. With names up to 32 bytes and strings up to 256, a
// 100-byte nickname passes the reader and is turned down in OnHello.
net::WireLimits LimitsFor(const RelayConfig& c) {
  net::WireLimits limits;
  limits.maxString = std::max(c.maxStringLength, c.maxNameLength);
  limits.maxTableEntries = std::max(c.maxPropertiesPerRoom, c.maxEventItems);
  limits.maxArray = limits.maxTableEntries;
  limits.maxDepth = 3;
  limits.maxBin = c.maxStateBytes;
  return limits;
}

}  // namespace

// Server time counts from m_Start, so it begins at 0. A nonzero seed makes m_Random repeatable; 0
// derives one from the clock. m_LastStatus starts at the present so that the first status line
// covers a real interval rather than the clock's whole reading.
RelayServer::RelayServer(net::Transport& transport, const net::Clock& clock, RelayConfig config)
    : m_Transport(transport),
      m_Clock(clock),
      m_Config(config),
      m_Limits(LimitsFor(config)),
      m_Start(clock.NowMs()),
      m_Random(config.seed ? config.seed : static_cast<std::uint32_t>(clock.NowMs() * 2654435761u + 1)),
      m_LastStatus(clock.NowMs()) {}

// Counts players in rooms, so it can be below ClientCount, which includes peers in the lobby or
// not yet greeted. It walks the rooms on each call.
std::size_t RelayServer::PlayerCount() const {
  std::size_t n = 0;
  for (const auto& [name, room] : m_Rooms) n += room.players.size();
  return n;
}

// The pointer leads into a map node: it survives other peers coming and going, but not Forget or
// Drop of this one.
RelayServer::Peer* RelayServer::FindPeer(net::PeerId id) {
  auto it = m_Peers.find(id);
  return it == m_Peers.end() ? nullptr : &it->second;
}

void RelayServer::Service(std::uint32_t waitMs) {
  m_Events.clear();
  m_Transport.Wait(m_Events, waitMs);
  for (const auto& event : m_Events) HandleEvent(event);
  // Read after the events are handled: a peer that connected just now has a connectedAt no later
  // than this, so the unsigned differences below do not wrap around.
  const std::uint64_t now = m_Clock.NowMs();
  if (m_Directory) {
    ServiceDirectory(now);
  } else if (now - m_LastRoomList >= m_Config.roomListIntervalMs) {
    SendRoomListChanges();
    m_LastRoomList = now;
  }
  if (m_Config.batchWindowMs > 0) FlushBatches(now);
  if (now - m_LastHelloCheck >= 1000) {
    CloseSilentConnections(now);
    m_LastHelloCheck = now;
  }
  if (now - m_LastQueueCheck >= kQueueCheckMs) {
    DropSlowReaders();
    m_LastQueueCheck = now;
  }
  // StatusLine itself moves m_LastStatus on, so unlike the timers above nothing is set here.
  if (m_Config.statusIntervalMs > 0 && now - m_LastStatus >= m_Config.statusIntervalMs)
    engine::Log::Info("relay: {0}", StatusLine());
  // Comes last so that the replies, lists, batches and disconnects queued in this call need not
  // wait for the next one.
  m_Transport.Flush();
}

// The order matters: pending batches go out whether due or not, while rooms and peers still exist,
// and the room names are released before m_Rooms is cleared. The peers are cleared without Forget,
// so no room is told of its players leaving one by one.
void RelayServer::Shutdown() {
  FlushBatches(m_Clock.NowMs(), true);
  if (m_Directory) {
    std::vector<std::string> names;
    for (const auto& [name, room] : m_Rooms) {
      names.push_back(name);
      m_Directory->Release(name);
    }
    m_Directory->Publish({}, names, 0, 0);
  }
  std::vector<net::PeerId> ids;
  for (const auto& [id, peer] : m_Peers) ids.push_back(id);
  for (net::PeerId id : ids) m_Transport.Disconnect(id, static_cast<std::uint32_t>(net::DisconnectReason::ServerShutdown));
  m_Peers.clear();
  m_PerAddress.clear();
  m_Rooms.clear();
  m_Listed.clear();
  m_ListingChanged.clear();
  m_Transport.Flush();
}

std::string RelayServer::StatusLine() {
  const std::uint64_t now = m_Clock.NowMs();
  // At least 1 ms, so two calls in the same millisecond do not divide by zero. 600 more messages
  // over 2500 ms give 240 msg/s.
  const double seconds = std::max<double>(1.0, static_cast<double>(now - m_LastStatus)) / 1000.0;
  const auto rate = [&](std::uint64_t a, std::uint64_t b) { return static_cast<std::uint64_t>(static_cast<double>(a - b) / seconds); };
  std::string line = fmt::format("rooms {}, players {}, in {} msg/s, out {} msg/s, in {} B/s, out {} B/s",
                                 m_Rooms.size(), PlayerCount(), rate(m_Stats.messagesIn, m_StatsAtLastLine.messagesIn),
                                 rate(m_Stats.messagesOut, m_StatsAtLastLine.messagesOut),
                                 rate(m_Stats.bytesIn, m_StatsAtLastLine.bytesIn),
                                 rate(m_Stats.bytesOut, m_StatsAtLastLine.bytesOut));
  // Each call closes the interval, so a call from outside Service also puts off the next logged
  // line and shortens what it covers.
  m_StatsAtLastLine = m_Stats;
  m_LastStatus = now;
  return line;
}

void RelayServer::HandleEvent(const net::TransportEvent& event) {
  switch (event.kind) {
    case net::TransportEvent::Kind::Connected: OnConnected(event.peer); break;
    case net::TransportEvent::Kind::Received: OnReceived(event.peer, event.channel, event.data); break;
    case net::TransportEvent::Kind::Disconnected: OnDisconnected(event.peer); break;
  }
}

void RelayServer::OnConnected(net::PeerId id) {
  // A refused connection never enters m_Peers, so its later events find no peer and are passed
  // over.
  if (m_Peers.size() >= m_Config.maxClients) {
    m_Transport.Disconnect(id, static_cast<std::uint32_t>(net::DisconnectReason::MaxCcuReached));
    return;
  }
  Peer peer;
  peer.id = id;
  peer.address = m_Transport.PeerHost(id);
  // The lookup adds a count of 0 for a new address, which is below any bound in force and is
  // raised just after, so no zero entry stays behind. With a bound of 3, the fourth connection is
  // refused. A peer without an address is neither counted nor bounded.
  if (m_Config.maxConnectionsPerAddress > 0 && !peer.address.empty() &&
      m_PerAddress[peer.address] >= m_Config.maxConnectionsPerAddress) {
    engine::Log::Warning("relay: refused a connection from {0}: it holds {1} already", peer.address,
                         m_Config.maxConnectionsPerAddress);
    m_Transport.Disconnect(id, static_cast<std::uint32_t>(net::DisconnectReason::MaxCcuReached));
    return;
  }
  if (!peer.address.empty()) ++m_PerAddress[peer.address];
  peer.budget = detail::TokenBucket(m_Config.messageBurst);
  peer.connectedAt = m_Clock.NowMs();
  peer.lastActivity = peer.connectedAt;
  m_Peers[id] = std::move(peer);
}

// Ids are gathered first because Drop erases from m_Peers, which would break the loop over it. An
// id lands in one list at most, so at() finds it. Idle time runs from the connection until the
// first operation after the hello, as the hello itself does not renew lastActivity. An
// idleTimeoutMs of 0 turns that check off.
void RelayServer::CloseSilentConnections(std::uint64_t now) {
  std::vector<net::PeerId> silent, idle;
  for (const auto& [id, peer] : m_Peers) {
    if (!peer.greeted && now - peer.connectedAt >= m_Config.helloTimeoutMs) silent.push_back(id);
    else if (peer.greeted && peer.room.empty() && m_Config.idleTimeoutMs > 0 &&
             now - peer.lastActivity >= m_Config.idleTimeoutMs)
      idle.push_back(id);
  }
  for (net::PeerId id : silent) Drop(m_Peers.at(id), net::DisconnectReason::ProtocolViolation, "no hello in time");
  for (net::PeerId id : idle)
    Drop(m_Peers.at(id), net::DisconnectReason::ServerLogic,
         fmt::format("idle outside any room for {} s", m_Config.idleTimeoutMs / 1000));
}

void RelayServer::DropSlowReaders() {
  std::vector<std::pair<net::PeerId, std::size_t>> slow;
  for (const auto& [id, peer] : m_Peers) {
    const std::size_t queued = m_Transport.QueuedBytes(id);
    if (queued > m_Config.maxQueuedBytesPerClient) slow.emplace_back(id, queued);
  }
  // The last argument discards the queue: an ordinary disconnect would deliver it first, to the
  // very client that is not reading it.
  for (const auto& [id, queued] : slow)
    Drop(m_Peers.at(id), net::DisconnectReason::ServerLogic,
         fmt::format("{} bytes wait to be sent, above the bound of {}: it reads too slowly", queued,
                     m_Config.maxQueuedBytesPerClient),
         true);
}

void RelayServer::OnDisconnected(net::PeerId id) {
  // The peer may be gone already, either refused in OnConnected or dropped by the server before
  // the transport reported the end.
  if (Peer* peer = FindPeer(id)) Forget(*peer);
}

void RelayServer::Forget(Peer& peer) {
  const net::PeerId id = peer.id;  // not a reference into the node being erased
  // Runs while the peer is still in m_Peers; the leaver is told nothing since its connection is
  // ending.
  LeaveRoom(peer, false);
  // An address whose count falls to 0 is erased, so the map holds just the addresses now
  // connected.
  if (auto it = m_PerAddress.find(peer.address); it != m_PerAddress.end() && --it->second == 0) m_PerAddress.erase(it);
  m_Peers.erase(id);
}

// The peer reference is dead once Forget returns, hence the saved id, and callers must not touch
// the peer after this either. Since the peer is forgotten before the disconnect, a later event for
// it has no effect.
void RelayServer::Drop(Peer& peer, net::DisconnectReason reason, const std::string& why, bool now) {
  engine::Log::Warning("relay: dropped client {0}: {1}", peer.id, why);
  ++m_Stats.dropped;
  const net::PeerId id = peer.id;
  Forget(peer);
  if (now) m_Transport.DisconnectNow(id, static_cast<std::uint32_t>(reason));
  else m_Transport.Disconnect(id, static_cast<std::uint32_t>(reason));
}

// Unlike Drop, this leaves the peer connected and its state untouched.
void RelayServer::Refuse(Peer& peer, Op op, ErrorCode code) {
  ++m_Stats.refused;
  Send(peer.id, net::msg::Encode(net::msg::OpFailed{op, code, std::string(net::ErrorText(code))}));
}

void RelayServer::Send(net::PeerId id, std::span<const std::uint8_t> message, net::Channel channel) {
  if (m_Transport.Send(id, channel, message)) {
    ++m_Stats.messagesOut;
    m_Stats.bytesOut += message.size();
  }
}

void RelayServer::Broadcast(const detail::RelayRoom& room, std::span<const std::uint8_t> message, int except,
                            net::Channel channel) {
  // A member reused between calls to save allocations; its contents mean nothing outside this
  // function.
  m_Recipients.clear();
  for (const auto& [actor, player] : room.players)
    if (actor != except) m_Recipients.push_back(player.peer);
  const std::size_t sent = m_Transport.SendToMany(m_Recipients, channel, message);
  m_Stats.messagesOut += sent;
  m_Stats.bytesOut += sent * message.size();
}

void RelayServer::OnReceived(net::PeerId id, net::Channel channel, std::span<const std::uint8_t> data) {
  Peer* peer = FindPeer(id);
  // Events are collected before they are handled, so messages from a peer dropped by an earlier
  // one can still follow.
  if (!peer) return;
  ++m_Stats.messagesIn;
  m_Stats.bytesIn += data.size();
  // The rate is checked before any parsing, so a flood costs little; the message is already in the
  // statistics by then.
  if (!peer->budget.Take(m_Clock.NowMs(), m_Config.messagesPerSecond, m_Config.messageBurst))
    return Drop(*peer, net::DisconnectReason::ProtocolViolation, "message rate above the bound");
  // A state body may use its whole bound whatever its framing; other unreliable messages
  // (events) get a quarter of the reliable bound.
  const std::size_t bound = channel == net::Channel::Reliable
                                ? m_Config.maxMessageBytes
                                : std::max(m_Config.maxStateBytes + RelayConfig::kStateFrameBytes, m_Config.maxMessageBytes / 4);
  // With a reliable bound of 16384 bytes and a smaller state bound, an unreliable message may have
  // 4096.
  if (data.size() > bound)
    return Drop(*peer, net::DisconnectReason::ProtocolViolation, fmt::format("message of {} bytes", data.size()));
  // The hot path: a state message [State, bin8 body] is relayed without the message reader.
  const auto stateBody = channel == net::Channel::Unreliable ? net::msg::PeekStateBody(data) : std::nullopt;
  if (stateBody) {
    if (!peer->greeted) return Drop(*peer, net::DisconnectReason::ProtocolViolation, "state before hello");
    if (!OnStateMessage(*peer, data, *stateBody))
      Drop(*peer, net::DisconnectReason::ProtocolViolation, "malformed state");
    return;
  }
  MessageReader r(data, m_Limits);
  if (!r.Ok()) return Drop(*peer, net::DisconnectReason::ProtocolViolation, "malformed message");
  if (!Dispatch(*peer, r, channel)) {
    // Dispatch may have removed the peer already (it never does for a false return).
    if (Peer* still = FindPeer(id))
      Drop(*still, net::DisconnectReason::ProtocolViolation,
           fmt::format("malformed or out-of-place operation {}", static_cast<int>(r.Code())));
  }
}

// The order of the checks sets what a peer may do when: pings and hellos before greeting, lobby
// and matchmaking operations after it, and the rest only inside a room. False means malformed or
// out of place and costs the sender its connection.
bool RelayServer::Dispatch(Peer& peer, MessageReader& r, net::Channel channel) {
  const Op op = r.Code();
  if (op == Op::Ping) {
    net::msg::Ping ping;
    if (!net::msg::Decode(r, ping)) return false;
    Send(peer.id, net::msg::Encode(net::msg::Pong{ping.clientTimeMs, static_cast<std::int64_t>(ServerTimeMs())}));
    return true;
  }
  if (op == Op::Hello) return OnHello(peer, r);
  if (!peer.greeted) return false;
  // Reached by a state that PeekStateBody did not take. It is encoded afresh so that
  // OnStateMessage gets a message in the form the server itself writes.
  if (op == Op::State) {
    net::msg::State state;
    if (channel != net::Channel::Unreliable || !net::msg::Decode(r, state)) return false;
    return OnStateMessage(peer, net::msg::Encode(state), state.body);
  }
  peer.lastActivity = m_Clock.NowMs();  // pings and states keep no idle connection open
  if (channel != net::Channel::Reliable && op != Op::RaiseEvent) return false;

  switch (op) {
    case Op::SetNickName: {
      net::msg::SetNickName m;
      if (!net::msg::Decode(r, m) || m.nickName.size() > m_Config.maxNameLength) return false;
      if (!ValidUtf8(m.nickName)) {
        Refuse(peer, Op::SetNickName, ErrorCode::InvalidArguments);
        return true;
      }
      peer.nickName = std::move(m.nickName);
      auto room = m_Rooms.find(peer.room);
      // The room keeps its own copy of each player's name, so both must change. The at() relies on
      // a peer with a room being listed among that room's players. The sender is left out, as it
      // knows its new name.
      if (!peer.room.empty() && room != m_Rooms.end()) {
        room->second.players.at(peer.actor).nickName = peer.nickName;
        Broadcast(room->second, net::msg::Encode(net::msg::PlayerRenamed{peer.actor, peer.nickName}), peer.actor);
      }
      return true;
    }
    case Op::JoinLobby: {
      net::msg::JoinLobby m;
      if (!net::msg::Decode(r, m) || !peer.room.empty()) return false;
      // A member asking again is told it is in; it has the list and its changes already.
      const bool first = !peer.inLobby;
      // The refresh sends changes to lobby members, so it must come before inLobby is set, or the
      // newcomer would get them ahead of its full list.
      if (first && m_Directory) RefreshDirectoryListing();  // the newcomer gets it in full below
      peer.inLobby = true;
      Send(peer.id, net::msg::Encode(net::msg::LobbyJoined{}));
      if (first) SendFullRoomList(peer);
      return true;
    }
    case Op::LeaveLobby: {
      net::msg::LeaveLobby m;
      if (!net::msg::Decode(r, m)) return false;
      LeaveLobby(peer);
      Send(peer.id, net::msg::Encode(net::msg::LobbyLeft{}));
      return true;
    }
    case Op::CreateRoom: return OnCreateRoom(peer, r);
    case Op::JoinRoom: return OnJoinRoom(peer, r);
    case Op::JoinRandom: return OnJoinRandom(peer, r);
    default: break;
  }

  // Everything else needs a room.
  auto roomIt = m_Rooms.find(peer.room);
  if (peer.room.empty() || roomIt == m_Rooms.end()) return false;
  detail::RelayRoom& room = roomIt->second;
  switch (op) {
    case Op::LeaveRoom: {
      net::msg::LeaveRoom m;
      if (!net::msg::Decode(r, m)) return false;
      // This may erase the room if the peer was its last player, so room must not be used
      // afterwards.
      LeaveRoom(peer, true);
      return true;
    }
    case Op::SetPlayerProperties: return OnSetPlayerProperties(peer, room, r);
    case Op::SetRoomProperties: return OnSetRoomProperties(peer, room, r);
    case Op::SetRoomState: return OnSetRoomState(peer, room, r);
    case Op::RaiseEvent: return OnRaiseEvent(peer, room, r, channel);
    case Op::Instantiate: return OnInstantiate(peer, room, r);
    case Op::Destroy: return OnDestroy(peer, room, r);
    case Op::Rpc: return OnRpc(peer, room, r);
    case Op::CloseConnection: return OnCloseConnection(peer, room, r);
    default: return false;  // a server-to-client code, or unknown
  }
}

// A bad format, a second hello or an overlong name returns false and leaves the drop to
// OnReceived. An unsupported version is dropped here, with its own reason, and returns true
// because the peer no longer exists.
bool RelayServer::OnHello(Peer& peer, MessageReader& r) {
  net::msg::Hello m;
  if (!net::msg::Decode(r, m) || peer.greeted || m.nickName.size() > m_Config.maxNameLength) return false;
  if (m.version < net::kOldestProtocolVersion || m.version > net::kProtocolVersion) {
    Drop(peer, net::DisconnectReason::ProtocolViolation, fmt::format("protocol version {}", m.version));
    return true;
  }
  if (!ValidUtf8(m.nickName)) {  // not greeted: it may say hello again, or is closed in time
    Refuse(peer, Op::Hello, ErrorCode::InvalidArguments);
    return true;
  }
  peer.greeted = true;
  // Later decides how states reach this peer: from version 3 on it shares its room's batch, before
  // that it has its own.
  peer.version = static_cast<std::uint32_t>(m.version);
  peer.nickName = std::move(m.nickName);
  Send(peer.id, net::msg::Encode(net::msg::Welcome{static_cast<std::int64_t>(ServerTimeMs())}));
  return true;
}

// Keys and string values have separate bounds, tighter than or equal to what the reader let
// through for strings; lengths are in bytes. What else makes a table acceptable is left to
// SaneTable.
bool RelayServer::ValidTable(const net::PropertyTable& table) const {
  for (const auto& [key, value] : table) {
    if (key.size() > m_Config.maxKeyLength) return false;
    if (const auto* s = value.As<std::string>(); s && s->size() > m_Config.maxStringLength) return false;
  }
  return SaneTable(table);
}

// No list position is kept per peer, so one that joins again counts as new and gets the full room
// list.
void RelayServer::LeaveLobby(Peer& peer) { peer.inLobby = false; }

}  // namespace relay
