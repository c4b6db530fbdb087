/*
 * Builds the relay's limits from a JSON file and refuses the file at the first setting that is
 * unknown, of the wrong kind or out of range. Load() starts from the defaults, overwrites them
 * through Read(), and hands the result to Check(), which tests limits and how settings fit
 * together. A new setting has to be added both to the list of known keys and to the chain of
 * Read() calls.
 */
#include "server/relay/RelayConfig.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace relay {
namespace {

// A missing key succeeds and leaves the default in field; a key that is present but null is an
// error. On failure field is unchanged.
template <class T>
bool Read(const nlohmann::json& j, const char* key, T& field, std::string& error) {
  if (!j.contains(key)) return true;
  const auto& v = j.at(key);
  if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number() || v.get<double>() <= 0) {
      error = std::string("\"") + key + "\" must be a positive number";
      return false;
    }
    field = v.get<T>();
  } else {
    // Negative numbers and 2.0 are not unsigned integers to the parser and are refused. For a
    // 16-bit field, 70000 is refused here instead of being cut to 4464 by the cast.
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > std::numeric_limits<T>::max()) {
      error = std::string("\"") + key + "\" must be a whole number from 0 to " +
              std::to_string(std::numeric_limits<T>::max());
      return false;
    }
    field = static_cast<T>(v.get<std::uint64_t>());
  }
  return true;
}

}  // namespace

std::optional<RelayConfig> RelayConfig::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  // With exceptions turned off, a syntax error yields a discarded value, which the next line
  // tests.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = path + " is not a JSON object";
    return std::nullopt;
  }
  static const char* const kKeys[] = {
      "port", "maxClients", "maxRooms", "maxPlayersPerRoom", "maxMessageBytes", "maxStateBytes",
      "messagesPerSecond", "messageBurst", "maxNameLength", "maxKeyLength", "maxStringLength",
      "maxPropertiesPerPlayer", "maxPropertiesPerRoom", "maxEventItems", "maxCachedEvents",
      "maxObjectsPerRoom", "maxRoomCacheBytes", "maxRoomListBytes", "maxQueuedBytesPerClient",
      "maxConnectionsPerAddress", "batchWindowMs", "statusIntervalMs", "roomListIntervalMs", "helloTimeoutMs",
      "idleTimeoutMs", "seed"};
  for (const auto& [key, value] : j.items()) {
    // Without this check a misspelt key would be ignored and its default used without notice.
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
      error = "unknown setting \"" + key + "\"";
      return std::nullopt;
    }
  }
  RelayConfig c;
  // The chain stops at the first failure, so error describes that setting alone.
  const bool ok = Read(j, "port", c.port, error) && Read(j, "maxClients", c.maxClients, error) &&
                  Read(j, "maxRooms", c.maxRooms, error) && Read(j, "maxPlayersPerRoom", c.maxPlayersPerRoom, error) &&
                  Read(j, "maxMessageBytes", c.maxMessageBytes, error) &&
                  Read(j, "maxStateBytes", c.maxStateBytes, error) &&
                  Read(j, "messagesPerSecond", c.messagesPerSecond, error) &&
                  Read(j, "messageBurst", c.messageBurst, error) && Read(j, "maxNameLength", c.maxNameLength, error) &&
                  Read(j, "maxKeyLength", c.maxKeyLength, error) &&
                  Read(j, "maxStringLength", c.maxStringLength, error) &&
                  Read(j, "maxPropertiesPerPlayer", c.maxPropertiesPerPlayer, error) &&
                  Read(j, "maxPropertiesPerRoom", c.maxPropertiesPerRoom, error) &&
                  Read(j, "maxEventItems", c.maxEventItems, error) &&
                  Read(j, "maxCachedEvents", c.maxCachedEvents, error) &&
                  Read(j, "maxObjectsPerRoom", c.maxObjectsPerRoom, error) &&
                  Read(j, "maxRoomCacheBytes", c.maxRoomCacheBytes, error) &&
                  Read(j, "maxRoomListBytes", c.maxRoomListBytes, error) &&
                  Read(j, "maxQueuedBytesPerClient", c.maxQueuedBytesPerClient, error) &&
                  Read(j, "maxConnectionsPerAddress", c.maxConnectionsPerAddress, error) &&
                  Read(j, "idleTimeoutMs", c.idleTimeoutMs, error) &&
                  Read(j, "batchWindowMs", c.batchWindowMs, error) &&
                  Read(j, "statusIntervalMs", c.statusIntervalMs, error) &&
                  Read(j, "roomListIntervalMs", c.roomListIntervalMs, error) &&
                  Read(j, "helloTimeoutMs", c.helloTimeoutMs, error) && Read(j, "seed", c.seed, error);
  if (!ok) return std::nullopt;
  // Runs on the merged values, so raising one setting can clash with another left at its default.
  // On success this also leaves error empty.
  error = c.Check();
  if (!error.empty()) return std::nullopt;
  return c;
}

// The state limit counts the body only; kStateFrameBytes is added so that a body of exactly
// maxStateBytes still fits with its frame.
std::size_t RelayConfig::MaxIncomingMessage() const {
  return std::max({maxMessageBytes, maxStateBytes + kStateFrameBytes, maxMessageBytes / 4});
}

// Answers the first problem found, or "" when there is none.
std::string RelayConfig::Check() const {
  if (maxPlayersPerRoom == 0) return "\"maxPlayersPerRoom\" must be at least 1";
  if (maxStateBytes == 0 || maxStateBytes > kMaxStateBody)
    return "\"maxStateBytes\" must be 1 to " + std::to_string(kMaxStateBody) + " (the largest body clients read)";
  if (maxRoomListBytes < 1024) return "\"maxRoomListBytes\" must be at least 1024";
  // The queue must hold two of the largest of these. With a room cache of 4000, a room list of
  // 1024 and messages of 3000, maxQueuedBytesPerClient must be at least 8000.
  const std::size_t largest = std::max({maxRoomCacheBytes, maxRoomListBytes, maxMessageBytes});
  if (maxQueuedBytesPerClient < 2 * largest)
    return "\"maxQueuedBytesPerClient\" must be at least twice the largest of maxRoomCacheBytes, maxRoomListBytes "
           "and maxMessageBytes (" + std::to_string(2 * largest) + ")";
  return {};
}

}  // namespace relay
