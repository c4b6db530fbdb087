#pragma once
// The networking service's server: lobby, rooms and relaying, over any transport.
//
// It holds the lobby's room list, the rooms with their players and properties, and relays
// events, remote calls and state streams between the players of a room. It enforces what the
// clients only assume:
// - a player sets only its own properties; only the master client changes the room's
//   properties after creation, its openness and visibility, or closes another player's
//   connection;
// - a full, closed, hidden or missing room is refused with its code; random joins find only
//   open, visible rooms that match the filter;
// - a state stream, remote call or destruction is accepted only from the owner of its view;
// - sizes, counts and rates are bounded (RelayConfig), and so is what waits to be sent to one
//   client: a client that reads too slowly is dropped, its queue freed at once;
// - text is valid UTF-8, positions and rotations are finite and a rotation is not zero;
// - one address holds a bounded number of connections, and a connection in no room that
//   sends nothing but pings is closed after a while.
// Refusals are answered with OpFailed. A malformed, oversized or out-of-place message, or a
// sender over its message rate, drops that sender only; the room and the server go on.
//
// Objects created for all and cached events are kept for late joiners; a player's objects and
// its room-cached events go when it leaves. The master client moves to the player with the
// lowest actor number when it leaves. Nothing happens between calls: Service() polls the
// transport and answers.
//
// With a RoomDirectory (UseDirectory) the relay is one of several behind one lobby: it keeps its
// registration and its rooms' entries current there, its lobby lists every relay's rooms, room
// names are claimed across the directory, and a CreateRoom, JoinRoom or JoinRandom that belongs
// on another relay is answered with a Redirect to it (RelayFront.cpp). Without one it is its
// own directory and never redirects.

#include "server/relay/RelayConfig.h"
#include "server/relay/RoomDirectory.h"
#include "server/relay/detail/RelayRoom.h"
#include "server/relay/detail/TokenBucket.h"

#include "platform/net/Clock.h"
#include "platform/net/Errors.h"
#include "platform/net/Messages.h"
#include "platform/net/Transport.h"
#include "platform/net/Wire.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace relay {

struct RelayStats {
  std::uint64_t messagesIn = 0;
  std::uint64_t messagesOut = 0;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t dropped = 0;   // clients dropped for bad messages or floods
  std::uint64_t refused = 0;   // operations refused
};

class RelayServer {
 public:
  RelayServer(net::Transport& transport, const net::Clock& clock, RelayConfig config = {});
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Handles what arrived, waiting up to waitMs for it (0: never waits).
  void Service(std::uint32_t waitMs = 0);
  // Joins a shared room directory; the directory must outlive the server. Call before Service.
  void UseDirectory(RoomDirectory* directory);
  // Tells every client that the server shuts down and closes their connections.
  void Shutdown();

  // The same handling Service() gives transport events; used by Service, the fuzzer and tests.
  void HandleEvent(const net::TransportEvent& event);

  // Milliseconds since the start; in a directory, the time every relay of it shares.
  std::uint64_t ServerTimeMs() const { return m_Clock.NowMs() - m_Start; }
  std::size_t ClientCount() const { return m_Peers.size(); }
  std::size_t RoomCount() const { return m_Rooms.size(); }
  std::size_t PlayerCount() const;
  const RelayStats& Stats() const { return m_Stats; }
  const RelayConfig& Config() const { return m_Config; }
  // "rooms 3, players 12, in 240 msg/s, out 1680 msg/s, in 9600 B/s, out 67200 B/s" since the
  // previous status line.
  std::string StatusLine();

 private:
  struct Peer {
    net::PeerId id = 0;
    bool greeted = false;
    std::uint64_t connectedAt = 0;
    std::uint64_t lastActivity = 0;  // the last message other than a ping
    std::string address;             // the transport's host part, for the per-address bound
    std::string nickName;
    bool inLobby = false;
    std::string room;  // empty when in no room
    // The room itself while in one, for the state stream's hot path (rooms stay where they are
    // in m_Rooms until their last player leaves).
    detail::RelayRoom* inRoom = nullptr;
    int actor = 0;
    detail::TokenBucket budget;
    std::uint32_t version = 0;  // the protocol version it said hello with
    bool SharesBatch() const { return version >= 3; }  // takes its room's batch, its own states in it
    // Batching window, for a version 2 peer only: the other members' state bodies bound for
    // it, gathered into one StateBatch. Newer peers share their room's batch.
    net::msg::StateBatchBuilder pendingStates;
  };

  void OnConnected(net::PeerId id);
  void OnReceived(net::PeerId id, net::Channel channel, std::span<const std::uint8_t> data);
  void OnDisconnected(net::PeerId id);
  // Takes the peer out of its room (telling the others) and off the server; peer is gone after.
  void Forget(Peer& peer);
  // now: what is queued for the peer is discarded rather than delivered first.
  void Drop(Peer& peer, net::DisconnectReason reason, const std::string& why, bool now = false);
  void Refuse(Peer& peer, net::Op op, net::ErrorCode code);

  // Operations; each returns false when the message was malformed or out of place.
  bool Dispatch(Peer& peer, net::MessageReader& r, net::Channel channel);
  bool OnHello(Peer& peer, net::MessageReader& r);
  bool OnCreateRoom(Peer& peer, net::MessageReader& r);
  bool OnJoinRoom(Peer& peer, net::MessageReader& r);
  bool OnJoinRandom(Peer& peer, net::MessageReader& r);
  bool OnSetPlayerProperties(Peer& peer, detail::RelayRoom& room, net::MessageReader& r);
  bool OnSetRoomProperties(Peer& peer, detail::RelayRoom& room, net::MessageReader& r);
  bool OnSetRoomState(Peer& peer, detail::RelayRoom& room, net::MessageReader& r);
  bool OnRaiseEvent(Peer& peer, detail::RelayRoom& room, net::MessageReader& r, net::Channel channel);
  bool OnInstantiate(Peer& peer, detail::RelayRoom& room, net::MessageReader& r);
  bool OnDestroy(Peer& peer, detail::RelayRoom& room, net::MessageReader& r);
  bool OnRpc(Peer& peer, detail::RelayRoom& room, net::MessageReader& r);
  bool OnCloseConnection(Peer& peer, detail::RelayRoom& room, net::MessageReader& r);
  // message is the whole state message, body its bin item.
  bool OnStateMessage(Peer& peer, std::span<const std::uint8_t> message, std::span<const std::uint8_t> body);

  bool ValidTable(const net::PropertyTable& table) const;
  void EnterRoom(Peer& peer, detail::RelayRoom& room);
  void LeaveRoom(Peer& peer, bool tellLeaver);
  void LeaveLobby(Peer& peer);
  void SendJoined(Peer& peer, const detail::RelayRoom& room);
  void Send(net::PeerId id, std::span<const std::uint8_t> message, net::Channel channel = net::Channel::Reliable);
  // To the room's players; skips the actor `except` (0: nobody).
  void Broadcast(const detail::RelayRoom& room, std::span<const std::uint8_t> message, int except = 0,
                 net::Channel channel = net::Channel::Reliable);
  void MarkListing(const std::string& room) {
    m_ListingChanged.insert(room);
    if (m_Directory) {
      m_DirectoryChanged.insert(room);
      m_LobbyStale.insert(room);
    }
  }
  // The directory's side (RelayFront.cpp). Each Directory... answer returns true when the
  // operation goes on here, and false when it was answered (redirected or refused).
  bool DirectoryCreate(Peer& peer, const std::string& name);
  bool DirectoryJoin(Peer& peer, const std::string& name);
  bool DirectoryJoinRandom(Peer& peer, const net::PropertyTable& filter, int maxPlayers);
  void Redirect(Peer& peer, net::Op op, const std::string& relay, const std::string& room);
  void ServiceDirectory(std::uint64_t now);
  void PublishToDirectory();
  void RelistInDirectory();
  // Sets this relay's server time to the directory's shared one while no client is connected.
  void ShareClock();
  // The directory's rooms, noting what changed for the lobby (RefreshDirectoryListing).
  const RoomsByRelay* ReadDirectory();
  // Brings the lobby's view of the directory up to date; sends the changes to lobby members.
  // Only the rooms that changed since the last refresh are looked at, unless the directory
  // could not say which.
  void RefreshDirectoryListing();
  // What the lobby lists for that name now: this relay's room, else another relay's; nullopt
  // when no listed room has it.
  std::optional<net::RoomInfo> ListingNow(const std::string& name) const;
  DirectoryRoom EntryOf(const detail::RelayRoom& room) const;
  std::vector<std::vector<std::uint8_t>> RoomListMessages(const std::vector<net::RoomInfo>& infos) const;
  void SendToLobby(const std::vector<net::RoomInfo>& infos);
  void SendRoomListChanges();
  void SendFullRoomList(Peer& peer);
  // The entries (a null room: removed) as RoomList messages of at most maxRoomListBytes each.
  std::vector<std::vector<std::uint8_t>> RoomListMessages(
      const std::vector<std::pair<std::string, const detail::RelayRoom*>>& entries) const;
  // Adds a state body to the room's shared batch and to its old peers' own batches.
  void BatchState(Peer& sender, detail::RelayRoom& room, std::span<const std::uint8_t> body);
  // Sends the room's shared batch to the members that share it, now.
  void FlushRoomBatch(detail::RelayRoom& room);
  // The room batches that are due, and every batch when all is true.
  void FlushBatches(std::uint64_t now, bool all = false);
  // Connections that never said hello, and those idle outside any room.
  void CloseSilentConnections(std::uint64_t now);
  void DropSlowReaders();
  void FlushBatch(Peer& peer);
  Peer* FindPeer(net::PeerId id);

  net::Transport& m_Transport;
  const net::Clock& m_Clock;
  RelayConfig m_Config;
  net::WireLimits m_Limits;  // the reader's bounds, from m_Config
  std::uint64_t m_Start;  // the clock's reading at server time 0 (modulo 2^64)
  std::mt19937 m_Random;
  std::map<net::PeerId, Peer> m_Peers;
  std::map<std::string, detail::RelayRoom> m_Rooms;
  std::set<std::string> m_ListingChanged;
  std::set<std::string> m_Listed;  // rooms the lobby currently shows
  std::vector<net::TransportEvent> m_Events;
  std::vector<net::PeerId> m_Recipients;
  RelayStats m_Stats;
  RelayStats m_StatsAtLastLine;
  std::uint64_t m_LastStatus;
  std::uint64_t m_LastBatchFlush = 0;
  // Rooms by the time their batch is due, earliest first (the window is the same for all);
  // an entry whose room has flushed since, or is gone, is passed over.
  std::deque<std::pair<std::uint64_t, std::string>> m_BatchesDue;
  bool m_PeerBatchesPending = false;  // an old peer's own batch holds bodies
  std::uint64_t m_LastRoomList = 0;
  std::uint64_t m_LastHelloCheck = 0;
  std::uint64_t m_LastQueueCheck = 0;
  std::map<std::string, std::size_t> m_PerAddress;  // connections by address

  RoomDirectory* m_Directory = nullptr;
  std::set<std::string> m_DirectoryChanged;             // rooms whose entry is to be written
  std::map<std::string, net::RoomInfo> m_DirectoryListing;  // what the lobby lists, all relays
  std::set<std::string> m_LobbyStale;  // names whose listing may differ from m_DirectoryListing
  bool m_LobbyAllStale = true;         // every name may
  // Past this many stale names, comparing every name once is cheaper to keep than the names.
  static constexpr std::size_t kMaxLobbyStale = 4096;
  std::uint64_t m_LastRegister = 0;
  std::uint64_t m_LastDirectoryList = 0;
  // How far this relay's clock may be off the directory's before it says so.
  static constexpr std::uint64_t kClockToleranceMs = 50;
};

}  // namespace relay
