/*
 * Runs the back-end from start to stop. RunBackend opens a store with OpenStore, builds a Service
 * on it and an HttpServer on that, then waits on the caller's stop flag while the server's own
 * threads answer requests. An error text from the store or the server is passed up to RunBackend,
 * which logs it and returns false.
 */
#include "server/backend/BackendRunner.h"

#include "platform/backend/service/SqliteStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "server/backend/PgRedisStore.h"

#include <chrono>
#include <thread>

namespace backendserver {

std::filesystem::path DefaultDatabase() {
  return engine::Prefs::ProfilePath("default").parent_path() / "backend-server.db";
}

// Both store constructors report failure by throwing; this turns that into a null pointer and a
// message, so the caller has one kind of failure to check.
std::unique_ptr<backend::Store> OpenStore(const BackendOptions& options, std::string& error) {
  try {
    if (!options.postgres.empty() || !options.redis.empty()) {
      if (options.postgres.empty() || options.redis.empty()) {
        error = "--postgres and --redis go together";
        return nullptr;
      }
      return std::make_unique<PgRedisStore>(options.postgres, options.redis, options.config);
    }
    std::filesystem::path db = options.db.empty() ? DefaultDatabase() : options.db;
    std::error_code ec;
    // A bare name such as "scores.db" has no parent folder, so there is nothing to create.
    if (db.has_parent_path()) std::filesystem::create_directories(db.parent_path(), ec);
    return std::make_unique<backend::SqliteStore>(db, options.fullSync);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

bool RunBackend(const BackendOptions& options, const std::atomic<bool>& stop) {
  std::string error;
  auto store = OpenStore(options, error);
  if (!store) {
    engine::Log::Error("backend: cannot open the store: {0}", error);
    return false;
  }
  // The service refers to the store and the server to the service, so this order of declaration
  // matters: locals are destroyed in reverse, the server first.
  backend::Service service(*store, options.config);
  HttpServer server(service, options.http);
  if (!server.Start(error)) {
    engine::Log::Error("backend: {0}", error);
    return false;
  }
  // Testing postgres alone is enough, because OpenStore has already refused one of the two options
  // without the other.
  const std::string where = options.postgres.empty()
                                ? "SQLite " + (options.db.empty() ? DefaultDatabase() : options.db).string()
                                : "PostgreSQL + Redis " + options.redis;
  engine::Log::Info("backend: serving on {0}:{1} with {2} threads ({3})", options.http.host, server.Port(),
                    server.Threads(), where);
  while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  engine::Log::Info("backend: stopping; letting the requests in flight finish");
  server.Stop();
  engine::Log::Info("backend: stopped");
  return true;
}

}  // namespace backendserver
