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
  std::size_t maxStateBytes = 128;          // the body of a state-stream message, however framed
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
  std::size_t maxRoomCacheBytes = 64 * 1024;   // a room's objects and cached events, as late joiners get them
  std::size_t maxRoomListBytes = 16 * 1024;    // one room-list message; a longer list goes in several
  // Bytes queued for one client and not yet taken by it; a client above it reads too slowly and
  // is dropped. It must hold the largest message the relay sends (a room snapshot: the cached
  // data plus every player's properties).
  std::size_t maxQueuedBytesPerClient = 1024 * 1024;
  std::size_t maxConnectionsPerAddress = 64;   // more from one address are refused; 0: no bound
  std::uint32_t batchWindowMs = 0;          // >0: states bound for one client leave together
  std::uint32_t statusIntervalMs = 10000;
  std::uint32_t roomListIntervalMs = 100;   // lobby updates are gathered for this long
  std::uint32_t helloTimeoutMs = 10000;     // a connection that never says hello is closed
  // A connection in no room that sends nothing but pings for this long is closed; 0: never.
  std::uint32_t idleTimeoutMs = 5 * 60 * 1000;
  std::uint32_t seed = 0;                   // random matchmaking; 0 picks one from the clock

  // The largest state body: what the clients' reader takes as one binary item. A batch frames
  // each body with its length in 8 bits up to 255 bytes and in 16 bits above.
  static constexpr std::size_t kMaxStateBody = 1024;
  // msgpack framing around a state body: array header, op code, bin header (bin8 or bin16).
  static constexpr std::size_t kStateFrameBytes = 5;

  // The longest message a client may send, on either channel: the transport refuses longer
  // ones before reassembling them.
  std::size_t MaxIncomingMessage() const;
  // Why the settings cannot work together; empty when they can.
  std::string Check() const;

  // nullopt with error set when the file cannot be read or holds a bad value.
  static std::optional<RelayConfig> Load(const std::string& path, std::string& error);
};

}  // namespace relay
