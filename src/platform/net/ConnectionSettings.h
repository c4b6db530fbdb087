#pragma once
// What the client needs to reach the service: the regions (relays at different addresses), the
// region to use, and its timing.

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct Region {
  std::string token;    // "eu", "us", ...: what the player's choice is stored as
  std::string address;  // "host:port" for ENet, a name for the in-memory network
};

struct ConnectionSettings {
  std::vector<Region> regions;
  // The region to connect to; empty picks the region with the best ping.
  std::string fixedRegion;
  std::uint32_t disconnectTimeoutMs = 10000;  // silence from the server after which the client gives up
  std::uint32_t pingIntervalMs = 1000;        // how often the client measures ping and server time
  std::uint32_t regionPingTimeoutMs = 3000;   // how long best-region choice waits for answers
  // State-stream sends per second. At 40 a copy of a car at 110 km/h stays within half a metre
  // of it over a 100 ms link with jitter and loss (bench/online_fidelity), for about 3 KiB/s up
  // per client; at 20 it trails by up to 0.65 m.
  int sendRate = 40;
};

}  // namespace net
