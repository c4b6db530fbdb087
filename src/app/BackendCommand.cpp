// `countersteer backend`: the game back-end's server.

#include "app/Command.h"
#include "app/CommandPrograms.h"
#include "platform/engine/Log.h"
#include "server/backend/BackendRunner.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace app {
namespace {

// Signal handlers can reach only a lock-free flag; it lives for the one server a process runs.
std::atomic<bool> g_StopBackend{false};

// Does nothing beyond the atomic store, since a handler may interrupt any code; RunBackend is
// handed the same flag and ends the run from normal code.
void RequestStop(int) { g_StopBackend.store(true); }

CommandRegistration backendCommand(40, [](CLI::App& parent) {
  auto* cmd = parent.add_subcommand(kBackendCommand, kBackendDescription);
  struct Args {
    std::string db, postgres, redis, config, host = "0.0.0.0";
    int port = 7790;
    int threads = 0;
    bool fullSync = false;
  };
  // The options bind to these fields by reference and are parsed after this setup has returned, so
  // the struct lives on the heap and the returned action shares its ownership.
  auto args = std::make_shared<Args>();
  auto* db = cmd->add_option("--db", args->db, "SQLite file of the store (default: " +
                                                   backendserver::DefaultDatabase().string() + ")");
  auto* pg = cmd->add_option("--postgres", args->postgres,
                             "PostgreSQL connection URL (postgresql://user@host:port/db); needs --redis");
  auto* redis = cmd->add_option("--redis", args->redis, "Redis HOST:PORT for the boards; needs --postgres");
  // Together these four rules leave three valid forms: no store option, --db alone, or --postgres
  // with --redis. For example, --postgres without --redis is refused while parsing, before the
  // action runs.
  pg->excludes(db);
  redis->excludes(db);
  pg->needs(redis);
  redis->needs(pg);
  cmd->add_option("--port", args->port, "TCP port to listen on (0: any free port)")->check(CLI::Range(0, 65535));
  cmd->add_option("--host", args->host, "Address to listen on");
  cmd->add_option("--threads", args->threads, "Worker threads (default: one per core)")->check(CLI::Range(0, 1024));
  cmd->add_option("--config", args->config, "JSON file with the statistics, limits and ticket lifetime")
      ->check(CLI::ExistingFile);
  cmd->add_flag("--full-sync", args->fullSync, "SQLite: also survive power loss (slower commits)");
  return [args]() -> int {
    backendserver::BackendOptions options;
    // Without --config the options keep their default configuration. A file that exists but does
    // not load ends the command with exit code 2 before any server starts.
    if (!args->config.empty()) {
      std::string error;
      auto loaded = backend::ServiceConfig::Load(args->config, error);
      if (!loaded) {
        std::cerr << "countersteer backend: bad config: " << error << "\n";
        return kExitBadInput;
      }
      options.config = *loaded;
    }
    options.db = args->db;
    options.postgres = args->postgres;
    options.redis = args->redis;
    options.fullSync = args->fullSync;
    options.http.host = args->host;
    options.http.port = args->port;
    options.http.threads = args->threads;
    // Cleared before the handlers are installed: in the other order, a Ctrl+C arriving in between
    // would be wiped out and the server would keep running.
    g_StopBackend.store(false);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    return backendserver::RunBackend(options, g_StopBackend) ? kExitOk : kExitFailure;
  };
});

}  // namespace
}  // namespace app
