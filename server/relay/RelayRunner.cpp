/*
 * Runs relays to completion: Serve opens a transport, puts a RelayServer on it and drives it
 * through ServePaced until the stop flag or a shared failure flag is set. RunRelays uses the
 * calling thread through RunRelay when there is no directory; otherwise it prepares a directory
 * and a config per worker, then starts the threads and joins them. The port arithmetic counts on
 * RelayRunOptions::Check having passed before.
 */
#include "server/relay/RelayRunner.h"

#include "platform/engine/Log.h"
#include "platform/net/EnetTransport.h"
#include "server/relay/RelayServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace relay {

namespace {

constexpr unsigned kMaxWorkers = 64;

// One relay's loop; worker names it in the log.
bool Serve(const RelayConfig& config, RoomDirectory* directory, const std::atomic<bool>& stop, unsigned worker,
           std::atomic<bool>& failed) {
  // ENet walks every peer slot per service call: size the host to the clients expected.
  // A few slots more than clients, so that refused ones can still be told why.
  // Messages longer than a client may send are refused by ENet before reassembly.
  auto transport = net::EnetTransport::Listen(config.port, std::min<std::size_t>(config.maxClients + 16, net::EnetTransport::kMaxPeers),
                                              config.MaxIncomingMessage());
  // Raising the flag ends the other workers too, since their loops test it before each service
  // call.
  if (!transport) {
    failed.store(true);
    return false;
  }
  net::SteadyClock clock;
  RelayServer server(*transport, clock, config);
  if (directory) {
    server.UseDirectory(directory);
    engine::Log::Info("relay {0}: listening on UDP port {1}, in the directory as {2}", worker, transport->Port(),
                      directory->Self());
  } else {
    engine::Log::Info("relay: listening on UDP port {0}", transport->Port());
  }
  // Batches are flushed between waits, so with a batching window the wait is kept to 1 ms; a quiet
  // socket would otherwise hold a due batch back for up to 5 ms.
  ServePaced(server, config.batchWindowMs > 0 ? 1 : 5, [&] { return !stop.load() && !failed.load(); });
  engine::Log::Info("relay: shutting down, telling {0} clients", server.ClientCount());
  server.Shutdown();
  // Give the goodbyes a moment on the wire.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // Shutdown has already cleared the server's peers, so events that still arrive have nobody to go
  // to.
  std::vector<net::TransportEvent> ignored;
  while (std::chrono::steady_clock::now() < until) {
    ignored.clear();
    transport->Wait(ignored, 10);
  }
  engine::Log::Info("relay: stopped");
  return true;
}

}  // namespace

void ServePaced(RelayServer& server, std::uint32_t waitMs, const std::function<bool()>& running) {
  while (running()) {
    // Taken before the call, so the call's own time counts: after 200 us of work it sleeps 300 us
    // more, after 2 ms not at all.
    const auto next = std::chrono::steady_clock::now() + kServicePeriod;
    server.Service(waitMs);  // wakes on arrival
    if (std::chrono::steady_clock::now() < next) std::this_thread::sleep_until(next);
  }
}

std::string RelayRunOptions::Check() const {
  if (workers == 0 || workers > kMaxWorkers) return "--workers must be 1 to " + std::to_string(kMaxWorkers);
  if (workers > 1 && !directory) return "--workers above 1 needs --directory: the workers share one lobby through it";
  if (directory) {
    if (std::string error = directory->Check(); !error.empty()) return error;
    std::string host;
    std::uint16_t port = 0;
    ParseHostPort(directory->publicAddress, host, port);
    // Worker i uses port + i, so 65530 with 6 workers ends at 65535 and passes, while 7 workers
    // fail. A listening port of 0 is exempt because RunRelays gives it to every worker unchanged.
    if (port + workers - 1 > 65535 || (config.port != 0 && config.port + workers - 1 > 65535))
      return "the workers' ports would run past 65535";
  }
  return {};
}

bool RunRelay(const RelayConfig& config, const std::atomic<bool>& stop) {
  std::atomic<bool> failed{false};
  return Serve(config, nullptr, stop, 0, failed);
}

bool RunRelays(const RelayRunOptions& options, const std::atomic<bool>& stop) {
  if (!options.directory) return RunRelay(options.config, stop);
  std::string host;
  std::uint16_t publicPort = 0;
  ParseHostPort(options.directory->publicAddress, host, publicPort);
  // An IPv6 host such as ::1 gets its brackets back, or its colons would run into the port:
  // [::1]:7000.
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  std::vector<std::unique_ptr<RedisDirectory>> directories;
  std::vector<RelayConfig> configs;
  for (unsigned i = 0; i < options.workers; ++i) {
    DirectorySettings settings = *options.directory;
    settings.publicAddress = host + ":" + std::to_string(publicPort + i);
    directories.push_back(std::make_unique<RedisDirectory>(settings));
    RelayConfig config = options.config;
    if (config.port != 0) config.port = static_cast<std::uint16_t>(config.port + i);
    // A seed of 7 gives the workers 7, 8, 9 and so on, so they do not draw the same sequence; 0
    // stays 0, which lets each server take one from its clock.
    config.seed = config.seed ? config.seed + i : 0;
    configs.push_back(config);
  }
  // Both vectors are complete before the first thread starts, because the threads hold references
  // to their elements and a later push_back could move the configs.
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < options.workers; ++i)
    threads.emplace_back([&, i] { Serve(configs[i], directories[i].get(), stop, i, failed); });
  for (auto& t : threads) t.join();
  return !failed.load();
}

}  // namespace relay
