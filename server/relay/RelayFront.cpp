// The relay as one of several behind one lobby: its side of the room directory, and the
// matchmaking that sends a client on to the relay holding its room.

#include "server/relay/RelayServer.h"

#include "platform/engine/Log.h"
#include "platform/net/Messages.h"

#include <algorithm>

namespace relay {

using net::ErrorCode;
using net::Op;

void RelayServer::UseDirectory(RoomDirectory* directory) {
  m_Directory = directory;
  m_LastRegister = 0;
  m_LastDirectoryList = 0;
  if (m_Directory && m_Directory->Register(PlayerCount(), RoomCount())) RelistInDirectory();
  m_LastRegister = m_Clock.NowMs();
}

void RelayServer::ShareClock() {
  const auto shared = m_Directory->SharedTimeMs(ServerTimeMs());
  if (!shared) return;  // tried again when the directory has this relay listed again
  const std::uint64_t own = ServerTimeMs();
  if (*shared == own) return;
  // Taken only while no client reads this relay's clock: moving it under them would be the very
  // jump the shared clock is there to prevent. (Their own estimate follows a slow drift anyway.)
  if (!m_Peers.empty()) {
    const std::uint64_t apart = *shared > own ? *shared - own : own - *shared;
    if (apart > kClockToleranceMs)
      engine::Log::Warning("relay: this relay's clock is {0} ms off the directory's; kept while clients are on it", apart);
    return;
  }
  m_Start = m_Clock.NowMs() - *shared;  // modulo 2^64: ServerTimeMs() reads *shared from now on
}

DirectoryRoom RelayServer::EntryOf(const detail::RelayRoom& room) const {
  DirectoryRoom entry;
  entry.name = room.name;
  entry.playerCount = static_cast<int>(room.players.size());
  entry.maxPlayers = room.maxPlayers;
  entry.isOpen = room.isOpen;
  entry.isVisible = room.isVisible;
  entry.properties = room.properties;
  entry.lobbyKeys = room.lobbyKeys;
  entry.relay = m_Directory ? m_Directory->Self() : std::string();
  return entry;
}

void RelayServer::Redirect(Peer& peer, Op op, const std::string& relay, const std::string& room) {
  Send(peer.id, net::msg::Encode(net::msg::Redirect{op, relay, room}));
}

void RelayServer::ServiceDirectory(std::uint64_t now) {
  m_ListingChanged.clear();  // the lobby follows the directory instead
  if (m_LobbyStale.size() > kMaxLobbyStale) {  // names gathered while nobody was in the lobby
    m_LobbyStale.clear();
    m_LobbyAllStale = true;
  }
  if (now - m_LastRegister >= m_Directory->RegisterIntervalMs()) {
    m_LastRegister = now;
    if (m_Directory->Register(PlayerCount(), RoomCount())) RelistInDirectory();
  }
  if (!m_DirectoryChanged.empty()) PublishToDirectory();
  if (now - m_LastDirectoryList >= m_Config.roomListIntervalMs) {
    m_LastDirectoryList = now;
    const bool anyInLobby = std::any_of(m_Peers.begin(), m_Peers.end(), [](const auto& p) { return p.second.inLobby; });
    if (anyInLobby) RefreshDirectoryListing();
  }
}

void RelayServer::PublishToDirectory() {
  std::vector<DirectoryRoom> changed;
  std::vector<std::string> removed;
  for (const auto& name : m_DirectoryChanged) {
    auto it = m_Rooms.find(name);
    if (it != m_Rooms.end()) changed.push_back(EntryOf(it->second));
    else removed.push_back(name);
  }
  // Kept for the next try while the directory is out of reach.
  if (!m_Directory->Publish(changed, removed, PlayerCount(), RoomCount())) return;
  for (const auto& name : removed) m_Directory->Release(name);
  m_DirectoryChanged.clear();
}

void RelayServer::RelistInDirectory() {
  // The directory lost this relay (a first registration, a restarted store, an expiry): claim
  // its rooms' names and list them again, and keep (or take up) the shared clock.
  ShareClock();
  std::vector<DirectoryRoom> all;
  for (const auto& [name, room] : m_Rooms) {
    if (m_Directory->Claim(name) == NameClaim::Taken)
      engine::Log::Warning("relay: room \"{0}\" is claimed by another relay as well", name);
    all.push_back(EntryOf(room));
  }
  if (m_Directory->Publish(all, {}, PlayerCount(), RoomCount())) {
    m_DirectoryChanged.clear();
    if (!all.empty()) engine::Log::Info("relay: listed {0} rooms in the directory again", all.size());
  }
}

void RelayServer::SendToLobby(const std::vector<net::RoomInfo>& infos) {
  if (infos.empty()) return;
  m_Recipients.clear();
  for (const auto& [id, peer] : m_Peers)
    if (peer.inLobby) m_Recipients.push_back(id);
  for (const auto& message : RoomListMessages(infos)) {
    const std::size_t sent = m_Transport.SendToMany(m_Recipients, net::Channel::Reliable, message);
    m_Stats.messagesOut += sent;
    m_Stats.bytesOut += sent * message.size();
  }
}

const RoomsByRelay* RelayServer::ReadDirectory() {
  const RoomsByRelay* rooms = m_Directory->Rooms();
  if (!rooms) return nullptr;
  if (const auto& changed = m_Directory->ChangedNames()) m_LobbyStale.insert(changed->begin(), changed->end());
  else m_LobbyAllStale = true;
  return rooms;
}

std::optional<net::RoomInfo> RelayServer::ListingNow(const std::string& name) const {
  if (auto own = m_Rooms.find(name); own != m_Rooms.end() && own->second.Listed()) return EntryOf(own->second).Listing();
  std::optional<net::RoomInfo> info;
  for (const DirectoryRoom* room : m_Directory->Named(name))  // the last relay's, as a full read keeps
    if (room->relay != m_Directory->Self() && room->Listed()) info = room->Listing();
  return info;
}

void RelayServer::RefreshDirectoryListing() {
  const RoomsByRelay* rooms = ReadDirectory();
  if (!rooms) return;  // out of reach: the lobby keeps what it showed
  std::set<std::string> names = std::move(m_LobbyStale);
  m_LobbyStale.clear();
  if (m_LobbyAllStale) {
    m_LobbyAllStale = false;
    for (const auto& [name, info] : m_DirectoryListing) names.insert(name);
    for (const auto& [name, room] : m_Rooms) names.insert(name);
    for (const auto& [relay, held] : *rooms)
      for (const DirectoryRoom& room : held) names.insert(room.name);
  }
  std::vector<net::RoomInfo> changes;
  for (const std::string& name : names) {
    std::optional<net::RoomInfo> now = ListingNow(name);
    auto it = m_DirectoryListing.find(name);
    if (now) {
      if (it != m_DirectoryListing.end() && it->second == *now) continue;
      changes.push_back(*now);
      m_DirectoryListing[name] = std::move(*now);
    } else if (it != m_DirectoryListing.end()) {
      net::RoomInfo gone;
      gone.name = name;
      gone.maxPlayers = it->second.maxPlayers;
      gone.removedFromList = true;
      gone.isOpen = false;
      gone.isVisible = false;
      changes.push_back(gone);
      m_DirectoryListing.erase(it);
    }
  }
  SendToLobby(changes);
}

bool RelayServer::DirectoryCreate(Peer& peer, const std::string& name) {
  const auto relays = m_Directory->Relays();
  const auto holder = relays ? m_Directory->Locate(name) : std::nullopt;
  if (!relays || !holder) {
    Refuse(peer, Op::CreateRoom, ErrorCode::ServiceUnavailable);
    return false;
  }
  if (!holder->empty()) {
    Refuse(peer, Op::CreateRoom, ErrorCode::RoomExists);
    return false;
  }
  // Here unless another relay carries less; a full relay carries more than any.
  DirectoryRelay self{m_Directory->Self(), PlayerCount(), RoomCount(), {}};
  const bool full = m_Rooms.size() >= m_Config.maxRooms;
  if (full) self.players = self.rooms = static_cast<std::size_t>(-1);
  const DirectoryRelay* best = nullptr;
  for (const DirectoryRelay& relay : *relays) {
    if (relay.address == self.address) continue;
    if (relay.LessLoadedThan(best ? *best : self)) best = &relay;
  }
  if (best) {
    Redirect(peer, Op::CreateRoom, best->address, name);
    return false;
  }
  if (full) {  // and no other relay to take it: claim nothing
    Refuse(peer, Op::CreateRoom, ErrorCode::LimitReached);
    return false;
  }
  switch (m_Directory->Claim(name)) {
    case NameClaim::Claimed: return true;
    case NameClaim::Taken: Refuse(peer, Op::CreateRoom, ErrorCode::RoomExists); return false;
    case NameClaim::Unreachable: Refuse(peer, Op::CreateRoom, ErrorCode::ServiceUnavailable); return false;
  }
  return false;
}

bool RelayServer::DirectoryJoin(Peer& peer, const std::string& name) {
  const auto holder = m_Directory->Locate(name);
  if (!holder) {
    Refuse(peer, Op::JoinRoom, ErrorCode::ServiceUnavailable);
    return false;
  }
  if (holder->empty() || *holder == m_Directory->Self()) return true;  // not found
  Redirect(peer, Op::JoinRoom, *holder, name);
  return false;
}

bool RelayServer::DirectoryJoinRandom(Peer& peer, const net::PropertyTable& filter, int maxPlayers) {
  struct Match {
    std::string relay;
    std::string name;
  };
  std::vector<Match> matches;
  const auto fits = [&](bool joinable, int capacity, const net::PropertyTable& properties) {
    return joinable && (maxPlayers == 0 || capacity == maxPlayers) && properties.Matches(filter);
  };
  for (const auto& [name, room] : m_Rooms)
    if (fits(room.isOpen && room.isVisible && !room.Full(), room.maxPlayers, room.properties)) matches.push_back({{}, name});
  const RoomsByRelay* rooms = ReadDirectory();
  if (rooms) {
    for (const auto& [relay, held] : *rooms) {
      if (relay == m_Directory->Self()) continue;
      for (const DirectoryRoom& room : held)
        if (fits(room.Joinable(), room.maxPlayers, room.properties)) matches.push_back({relay, room.name});
    }
  }
  if (matches.empty()) {
    Refuse(peer, Op::JoinRandom, rooms ? ErrorCode::NoMatchFound : ErrorCode::ServiceUnavailable);
    return false;
  }
  std::uniform_int_distribution<std::size_t> pick(0, matches.size() - 1);
  const Match& chosen = matches[pick(m_Random)];
  if (chosen.relay.empty()) {
    EnterRoom(peer, m_Rooms.at(chosen.name));
    return true;
  }
  Redirect(peer, Op::JoinRandom, chosen.relay, chosen.name);
  return false;
}

}  // namespace relay
