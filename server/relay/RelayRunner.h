#pragma once
// Runs relay servers on ENet until asked to stop: the loop behind `countersteer relay`.
//
// One relay alone is its own directory. With directory settings every relay registers with the
// shared room directory in Redis; with workers above 1 the process runs that many relays, each
// on its own thread and port (config.port + i, public port + i), so one machine's cores all
// carry rooms behind one lobby.

#include "server/relay/RedisDirectory.h"
#include "server/relay/RelayConfig.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace relay {

class RelayServer;

struct RelayRunOptions {
  RelayConfig config;
  std::optional<DirectorySettings> directory;  // none: a relay alone
  unsigned workers = 1;

  // Why the options cannot work; empty when they can.
  std::string Check() const;
};

// ENet walks every peer slot on each service call. Under load every datagram would wake a call
// of its own, and thousands of peers walked per datagram cost more than the datagrams do; a
// call at most every kServicePeriod lets one walk serve all that came in meanwhile, for at
// most that much added delay.
constexpr std::chrono::microseconds kServicePeriod{500};

// Calls server.Service(waitMs) while running() holds, at most once per kServicePeriod.
void ServePaced(RelayServer& server, std::uint32_t waitMs, const std::function<bool()>& running);

// Serves on config.port until stop becomes true, then tells every client and closes. Returns
// false (after logging why) when the port cannot be bound.
bool RunRelay(const RelayConfig& config, const std::atomic<bool>& stop);
// The same for every worker; false when any could not start (the others are stopped then).
bool RunRelays(const RelayRunOptions& options, const std::atomic<bool>& stop);

}  // namespace relay
