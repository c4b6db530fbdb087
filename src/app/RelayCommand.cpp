// `countersteer relay`: the networking service's server.

#include "app/Command.h"
#include "platform/engine/Log.h"
#include "server/relay/RelayRunner.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace app {
namespace {

// Signal handlers can reach only a lock-free flag; it lives for the one relay a process runs.
std::atomic<bool> g_StopRelay{false};

void RequestStop(int) { g_StopRelay.store(true); }

CommandRegistration relayCommand(30, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand("relay", "Run the networking service's relay server (lobby, rooms, relaying)");
  auto port = std::make_shared<int>(-1);
  auto config = std::make_shared<std::string>();
  cmd->add_option("--port", *port, "UDP port to listen on (default 7781, or the config's)")->check(CLI::Range(0, 65535));
  cmd->add_option("--config", *config, "JSON file with the relay's settings and bounds")->check(CLI::ExistingFile);
  return [port, config]() -> int {
    relay::RelayConfig settings;
    if (!config->empty()) {
      std::string error;
      auto loaded = relay::RelayConfig::Load(*config, error);
      if (!loaded) {
        std::cerr << "countersteer relay: bad config: " << error << "\n";
        return kExitBadInput;
      }
      settings = *loaded;
    }
    if (*port >= 0) settings.port = static_cast<std::uint16_t>(*port);
    g_StopRelay.store(false);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    return relay::RunRelay(settings, g_StopRelay) ? kExitOk : kExitFailure;
  };
});

}  // namespace
}  // namespace app
