#pragma once
// The room directory in Redis (see RoomDirectory.h), shared by any number of relays.
//
// Keys, under the prefix (default "cs:dir:"):
//   relays              set of the relays' public addresses (stale members are pruned by readers)
//   relay:ADDR          hash {address, players, rooms, generation, version, floor}
//   rooms:ADDR          hash room name -> DirectoryRoom::Encode()
//   changes:ADDR        sorted set room name -> the version that last wrote or removed it
//   claims:ADDR         set of the room names this relay holds or is about to hold
//   clock               the wall-clock milliseconds at which the relays' shared server time was 0
// The four ADDR keys expire together unless the relay renews them (Register, Publish), so a
// relay that dies takes its listing and its name claims along within the expiry. A relay that
// starts anew at an address clears what an earlier process left there on its first Register.
//
// Every Publish bumps version and records the rooms it touched in changes:ADDR, trimmed to the
// latest kChangeLogSize names; floor is the highest version trimmed away. A reader that knew a
// relay at version v reads only the names changed after v; when it cannot (the log was trimmed
// past v, or generation differs: the registration was made anew, e.g. after a Redis restart) it
// reads that relay's rooms in full once. generation is a token set when the registration is
// created, never reused.
//
// Commands wait at most the timeout; after a failure the store is not tried again for
// retryMs, and calls fail at once meanwhile (a front answers ServiceUnavailable, never hangs).

#include "server/relay/RoomDirectory.h"

#include "platform/net/Clock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

struct redisReply;  // hiredis

namespace relay {

struct DirectorySettings {
  std::string redis;          // "redis://host:port" or "host:port"
  std::string publicAddress;  // "host:port" clients reach this relay at
  std::string prefix = "cs:dir:";
  std::uint32_t expiryMs = 3000;     // a registration not renewed for this long drops out
  std::uint32_t registerMs = 500;    // how often a relay renews it
  std::uint32_t timeoutMs = 250;     // per connection attempt and command
  std::uint32_t retryMs = 500;       // after a failure, calls fail at once for this long

  // Why the settings cannot work; empty when they can.
  std::string Check() const;
};

// "host:port" with a port of 1..65535 and a host of letters, digits, '.', '-' or ':' ('[' ']'
// around an IPv6 host); the parts in host and port.
bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port);

class RedisDirectory final : public RoomDirectory {
 public:
  // How many changed room names each relay's change log keeps.
  static constexpr std::size_t kChangeLogSize = 1024;

  // wallClock (the system clock when null) reads milliseconds that every relay of the directory
  // agrees on, within the hosts' clock synchronisation; it must outlive the directory.
  explicit RedisDirectory(DirectorySettings settings, const net::Clock* wallClock = nullptr);
  ~RedisDirectory() override;
  RedisDirectory(const RedisDirectory&) = delete;
  RedisDirectory& operator=(const RedisDirectory&) = delete;

  const std::string& Self() const override { return m_Settings.publicAddress; }
  bool Reachable() const override;
  std::uint32_t RegisterIntervalMs() const override { return m_Settings.registerMs; }
  bool Register(std::size_t players, std::size_t rooms) override;
  bool Publish(const std::vector<DirectoryRoom>& changed, const std::vector<std::string>& removed, std::size_t players,
               std::size_t rooms) override;
  NameClaim Claim(const std::string& name) override;
  void Release(const std::string& name) override;
  std::optional<std::string> Locate(const std::string& name) override;
  std::optional<std::vector<DirectoryRelay>> Relays() override;
  std::optional<std::uint64_t> SharedTimeMs(std::uint64_t ownTimeMs) override;
  const RoomsByRelay* Rooms() override;
  const std::optional<std::set<std::string>>& ChangedNames() const override { return m_Changed; }
  std::vector<const DirectoryRoom*> Named(const std::string& name) const override;

 private:
  class Connection;
  // The connection, (re)opened when needed; nullptr while the store is out of reach.
  Connection* Use();
  std::string Key(const std::string& part) const { return m_Settings.prefix + part; }

  // A fresh token for a registration that a call may create.
  std::string NextGeneration();
  // The first Register of this process: what an earlier one left at this address goes.
  bool RegisterAnew(Connection& c, std::size_t players, std::size_t rooms);
  // Brings m_Rooms[address] up to date from the store's answer to kReadScript.
  void ApplyRead(const std::string& address, const redisReply& answer);
  void PutRoom(const std::string& address, const std::string& name, const std::string& bytes);
  void DropRoom(const std::string& address, const std::string& name);

  DirectorySettings m_Settings;
  const net::Clock* m_WallClock;
  std::unique_ptr<Connection> m_Connection;
  std::uint64_t m_RetryAt = 0;
  bool m_Warned = false;
  bool m_Registered = false;  // this process's registration was made
  std::string m_GenerationBase;
  std::uint64_t m_Generations = 0;
  RoomsByRelay m_Rooms;  // as last read
  // Per relay, as last read: its generation and version, and each room's place in m_Rooms.
  struct Known {
    std::string generation;
    long long version = 0;
    std::map<std::string, std::size_t> index;
  };
  std::map<std::string, Known> m_Known;
  std::optional<std::set<std::string>> m_Changed;  // see ChangedNames(); nullopt: everything
  bool m_ChangesDelivered = false;                  // the last Rooms() call answered
  std::set<std::string> m_Malformed;  // registrations and entries warned about once
};

}  // namespace relay
