#pragma once
// The room directory several relays share, so that one lobby spans them all: each relay says
// where it listens and how loaded it is, and keeps its rooms' entries current; room names are
// claimed across the whole directory. Any relay of a directory also serves as its front: it
// lists every relay's rooms and sends a client on (net::msg::Redirect) to the relay that holds,
// or is to hold, the room the client asks for.
//
// A relay without a directory is its own directory and never redirects (RelayServer with no
// RoomDirectory). RedisDirectory keeps the directory in Redis; a relay that stops renewing its
// registration drops out of it, its rooms with it, when the expiry passes.
//
// Every call is made from the relay's own loop and answers at once: an unreachable directory
// makes the call fail fast (Reachable() false) rather than wait.

#include "platform/net/PropertyTable.h"
#include "platform/net/RoomOptions.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace relay {

// A room as the directory keeps it: enough to list it, to match a random join against it and
// to find its relay.
struct DirectoryRoom {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  net::PropertyTable properties;       // all of them: random joins match on any
  std::vector<std::string> lobbyKeys;  // the ones the lobby shows
  std::string relay;                   // the holder's public address (filled when read)

  bool Listed() const { return isOpen && isVisible && playerCount > 0; }
  bool Joinable() const { return isOpen && isVisible && playerCount < maxPlayers; }
  // The lobby's entry for it.
  net::RoomInfo Listing() const;
  bool operator==(const DirectoryRoom&) const = default;

  // The stored form (msgpack) and back; nullopt for bytes that are not a well-formed entry.
  std::vector<std::uint8_t> Encode() const;
  static std::optional<DirectoryRoom> Decode(const std::string& bytes);
};

// One relay's registration.
struct DirectoryRelay {
  std::string address;  // "host:port" clients connect to
  std::size_t players = 0;
  std::size_t rooms = 0;
  std::string version;  // changes whenever the relay publishes
  // Fewer players, then fewer rooms.
  bool LessLoadedThan(const DirectoryRelay& other) const {
    return players != other.players ? players < other.players : rooms < other.rooms;
  }
};

// Rooms by the public address of the relay that holds them.
using RoomsByRelay = std::map<std::string, std::vector<DirectoryRoom>>;

enum class NameClaim : std::uint8_t { Claimed, Taken, Unreachable };

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  // This relay's public address, as clients are sent to it.
  virtual const std::string& Self() const = 0;
  virtual bool Reachable() const = 0;
  // How often the relay renews its registration (well within the expiry).
  virtual std::uint32_t RegisterIntervalMs() const = 0;
  // Renews this relay's registration with its load. Answers true when the directory had lost
  // it (first registration, a restarted store, an expiry) and the caller must list its rooms
  // and claim their names again; false otherwise or when unreachable.
  virtual bool Register(std::size_t players, std::size_t rooms) = 0;
  // Writes these rooms' entries and removes those named; also renews the load figures.
  virtual bool Publish(const std::vector<DirectoryRoom>& changed, const std::vector<std::string>& removed,
                       std::size_t players, std::size_t rooms) = 0;
  // Claims a room name for this relay: Taken when a live relay holds it.
  virtual NameClaim Claim(const std::string& name) = 0;
  virtual void Release(const std::string& name) = 0;
  // The live relay holding a room of that name: empty when none; nullopt when unreachable.
  virtual std::optional<std::string> Locate(const std::string& name) = 0;
  // The live relays; nullopt when unreachable. A malformed registration is left out.
  virtual std::optional<std::vector<DirectoryRelay>> Relays() = 0;
  // The server time every relay of the directory shows its clients, so that a client sent from
  // one relay to another sees that time go on without a jump. ownTimeMs is this relay's server
  // time now; where the directory keeps no shared clock yet (the first relay, a restarted
  // store), this relay's becomes the shared one. nullopt when unreachable.
  virtual std::optional<std::uint64_t> SharedTimeMs(std::uint64_t ownTimeMs) = 0;
  // Every live relay's rooms, valid until the next call; nullptr when unreachable. Malformed
  // entries are left out. Only what relays published since the last call is read.
  virtual const RoomsByRelay* Rooms() = 0;
  // The names of the rooms the last successful Rooms() call found written or removed (and those
  // of calls that failed since the one before it); nullopt when it cannot tell which (a relay
  // read in full or gone), and every room is to be looked at again.
  virtual const std::optional<std::set<std::string>>& ChangedNames() const = 0;
  // The rooms of that name as last read, one per relay holding one, in the order of Rooms().
  virtual std::vector<const DirectoryRoom*> Named(const std::string& name) const = 0;
};

}  // namespace relay
