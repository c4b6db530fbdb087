#pragma once
// The room directory in Redis (see RoomDirectory.h), shared by any number of relays.
//
// Keys, under the prefix (default "cs:dir:"):
//   relays              set of the relays' public addresses (stale members are pruned by readers)
//   relay:ADDR          hash {address, players, rooms, version}; expires unless renewed
//   rooms:ADDR          hash room name -> DirectoryRoom::Encode(); expires with relay:ADDR
//   names               hash room name -> ADDR holding it; a claim by a relay whose
//                       registration expired counts as free
// A relay renews its two keys on every Register; version counts its Publish calls, so a reader
// fetches only the rooms of relays that changed since it last looked.
//
// Commands wait at most the timeout; after a failure the store is not tried again for
// retryMs, and calls fail at once meanwhile (a front answers ServiceUnavailable, never hangs).

#include "server/relay/RoomDirectory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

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
  explicit RedisDirectory(DirectorySettings settings);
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
  const RoomsByRelay* Rooms() override;

 private:
  class Connection;
  // The connection, (re)opened when needed; nullptr while the store is out of reach.
  Connection* Use();
  std::string Key(const std::string& part) const { return m_Settings.prefix + part; }

  DirectorySettings m_Settings;
  std::unique_ptr<Connection> m_Connection;
  std::uint64_t m_RetryAt = 0;
  bool m_Warned = false;
  RoomsByRelay m_Rooms;                         // as last read
  std::map<std::string, std::string> m_Versions;  // of each relay's rooms as last read
  // Each relay's entries as stored, with their place in m_Rooms: unchanged ones are not decoded again.
  std::map<std::string, std::map<std::string, std::pair<std::string, std::size_t>>> m_Raw;
  std::set<std::string> m_Malformed;      // registrations and entries warned about once
};

}  // namespace relay
