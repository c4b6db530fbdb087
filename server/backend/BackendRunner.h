#pragma once
// `countersteer backend`: opens the chosen store, serves it over HTTP until asked to stop, then
// stops gracefully (in-flight requests finish; every acknowledged write is already stored).

#include "platform/backend/service/ServiceConfig.h"
#include "platform/backend/service/Store.h"
#include "server/backend/HttpServer.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace backendserver {

struct BackendOptions {
  std::filesystem::path db;  // SQLite file; the default store
  std::string postgres;      // a libpq connection URL; with `redis`, the scale-out store
  std::string redis;         // host:port
  HttpOptions http;
  backend::ServiceConfig config;
  bool fullSync = false;
};

// The SQLite file a plain `countersteer backend` uses: $XDG_DATA_HOME/countersteer/backend-server.db.
std::filesystem::path DefaultDatabase();

// Opens the store the options name; none (with `error`) when it cannot.
std::unique_ptr<backend::Store> OpenStore(const BackendOptions& options, std::string& error);

// Serves until `stop` becomes true. Answers false when the store or the port could not be opened.
bool RunBackend(const BackendOptions& options, const std::atomic<bool>& stop);

}  // namespace backendserver
