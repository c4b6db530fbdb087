#pragma once
// The relay server's settings: where it listens and every bound it enforces. Loaded from a JSON
// file (`countersteer relay --config FILE`); keys are the field names, all optional; an unknown
// key is an error (most likely a misspelt one).

#include <cstdint>
#include <optional>
#include <string>

namespace relay {

struct RelayConfig {
  std::uint16_t port = 7781;
  std::size_t maxClients = 4000;            // connections; more are refused with MaxCcuReached
  std::size_t maxRooms = 2048;
  std::uint8_t maxPlayersPerRoom = 16;      // also the capacity of a room created with 0
  std::size_t maxMessageBytes = 4096;       // a reliable message
  std::size_t maxStateBytes = 128;          // a state-stream message
  double messagesPerSecond = 120;           // sustained per client, all channels
  double messageBurst = 240;                // short bursts above that
  std::size_t maxNameLength = 64;           // room names and nicknames
  std::size_t maxKeyLength = 32;            // property keys
  std::size_t maxStringLength = 256;        // string values
  std::size_t maxPropertiesPerPlayer = 32;  // after merging
  std::size_t maxPropertiesPerRoom = 64;
  std::size_t maxEventItems = 16;           // content items of one event or remote call
  std::size_t maxCachedEvents = 128;        // per room
  std::size_t maxObjectsPerRoom = 256;
  std::uint32_t batchWindowMs = 0;          // >0: states bound for one client leave together
  std::uint32_t statusIntervalMs = 10000;
  std::uint32_t roomListIntervalMs = 100;   // lobby updates are gathered for this long
  std::uint32_t helloTimeoutMs = 10000;     // a connection that never says hello is closed
  std::uint32_t seed = 0;                   // random matchmaking; 0 picks one from the clock

  // nullopt with error set when the file cannot be read or holds a bad value.
  static std::optional<RelayConfig> Load(const std::string& path, std::string& error);
};

}  // namespace relay
