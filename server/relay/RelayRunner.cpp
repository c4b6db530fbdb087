#include "server/relay/RelayRunner.h"

#include "platform/engine/Log.h"
#include "platform/net/EnetTransport.h"
#include "server/relay/RelayServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace relay {

bool RunRelay(const RelayConfig& config, const std::atomic<bool>& stop) {
  // ENet walks every peer slot per service call: size the host to the clients expected.
  // A few slots more than clients, so that refused ones can still be told why.
  // Messages longer than a client may send are refused by ENet before reassembly.
  auto transport = net::EnetTransport::Listen(config.port, std::min<std::size_t>(config.maxClients + 16, net::EnetTransport::kMaxPeers),
                                              config.MaxIncomingMessage());
  if (!transport) return false;
  net::SteadyClock clock;
  RelayServer server(*transport, clock, config);
  engine::Log::Info("relay: listening on UDP port {0}", transport->Port());
  while (!stop.load()) server.Service(config.batchWindowMs > 0 ? 1 : 5);  // wakes on arrival
  engine::Log::Info("relay: shutting down, telling {0} clients", server.ClientCount());
  server.Shutdown();
  // Give the goodbyes a moment on the wire.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  std::vector<net::TransportEvent> ignored;
  while (std::chrono::steady_clock::now() < until) {
    ignored.clear();
    transport->Wait(ignored, 10);
  }
  engine::Log::Info("relay: stopped");
  return true;
}

}  // namespace relay
