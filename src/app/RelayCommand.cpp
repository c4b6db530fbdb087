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

// The handler only stores to the flag. The same flag is handed to RunRelays below, so stopping
// happens in ordinary code and not inside the signal.
void RequestStop(int) { g_StopRelay.store(true); }

CommandRegistration relayCommand(30, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand("relay", "Run the networking service's relay server (lobby, rooms, relaying)");
  // The option's range starts at 0, so -1 can only mean that --port was left out.
  auto port = std::make_shared<int>(-1);
  auto config = std::make_shared<std::string>();
  auto directory = std::make_shared<std::string>();
  auto publicAddress = std::make_shared<std::string>();
  auto workers = std::make_shared<unsigned>(1);
  cmd->add_option("--port", *port, "UDP port to listen on (default 7781, or the config's); workers take the next ones")
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--config", *config, "JSON file with the relay's settings and bounds")->check(CLI::ExistingFile);
  cmd->add_option("--directory", *directory,
                  "Join the room directory in Redis at redis://HOST:PORT, shared with other relays behind one lobby "
                  "(default: this relay is its own directory)");
  cmd->add_option("--public", *publicAddress,
                  "HOST:PORT where clients reach this relay (with --directory; workers take the next ports)");
  cmd->add_option("--workers", *workers, "Relays to run in this process, one per thread and port (needs --directory)")
      ->check(CLI::Range(1, 64));
  // Capturing the shared pointers by value keeps alive the storage that the parser's options refer
  // to after this registration function has returned.
  return [port, config, directory, publicAddress, workers]() -> int {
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
    // Applied after the config file is loaded, so the command line wins: --port 9000 replaces the
    // file's port, while the untouched -1 leaves it alone. The range check keeps the value within
    // 16 bits for the cast.
    if (*port >= 0) settings.port = static_cast<std::uint16_t>(*port);
    relay::RelayRunOptions options;
    options.config = settings;
    options.workers = *workers;
    if (!directory->empty() || !publicAddress->empty()) {
      if (directory->empty() || publicAddress->empty()) {
        std::cerr << "countersteer relay: --directory and --public go together\n";
        return kExitBadInput;
      }
      relay::DirectorySettings dir;
      dir.redis = *directory;
      dir.publicAddress = *publicAddress;
      options.directory = dir;
    }
    // Runs once config, port, workers and directory are all merged, so it judges the settings as
    // they will be used. An empty text means they were accepted.
    if (const std::string error = options.Check(); !error.empty()) {
      std::cerr << "countersteer relay: " << error << "\n";
      return kExitBadInput;
    }
    // Cleared before the handlers go in; the other way round, a signal arriving between the two
    // steps would be erased and the relay would keep running.
    g_StopRelay.store(false);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    return relay::RunRelays(options, g_StopRelay) ? kExitOk : kExitFailure;
  };
});

}  // namespace
}  // namespace app
