#pragma once
// The stores under test, each on a real database in a temporary folder: SQLite always, and
// PostgreSQL + Redis when their servers can be started on this machine.

#include "platform/backend/service/Store.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace backendtest {

// A temporary folder removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

// Makes stores of one kind over one database; Open() again gives a new store object on the
// same data (a restarted server).
class StoreMaker {
 public:
  virtual ~StoreMaker() = default;
  virtual std::unique_ptr<backend::Store> Open() = 0;
  // Empty when the store can run here; else why not.
  virtual std::string Unavailable() const { return {}; }
};

std::unique_ptr<StoreMaker> MakeSqlite();
std::unique_ptr<StoreMaker> MakePgRedis();

}  // namespace backendtest
