/*
 * Gives the SQLite store tests a database file in a new temporary folder. The maker owns the
 * folder and deletes it when it dies, so stores opened from one maker share the file and must be
 * closed before the maker goes.
 */
#include "backend/StoreFixture.h"

#include "platform/backend/service/SqliteStore.h"

#include <cstdlib>
#include <random>

namespace backendtest {

TempDir::TempDir() {
  std::random_device rd;
  m_Path = std::filesystem::temp_directory_path() / ("countersteer-backend-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(m_Path);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failed removal instead of throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(m_Path, ec);
}

namespace {

class SqliteMaker final : public StoreMaker {
 public:
  std::unique_ptr<backend::Store> Open() override {
    return std::make_unique<backend::SqliteStore>(m_Dir.Path() / "backend.db");
  }

 private:
  TempDir m_Dir;
};

}  // namespace

std::unique_ptr<StoreMaker> MakeSqlite() { return std::make_unique<SqliteMaker>(); }

}  // namespace backendtest
