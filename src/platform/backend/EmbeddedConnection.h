#pragma once
// The back-end in-process: the same store and request handling as `countersteer backend`, on
// a local SQLite file (":memory:" for none). Rate limits are off: the only client is the game.

#include "platform/backend/Connection.h"
#include "platform/backend/service/SqliteStore.h"

#include <filesystem>
#include <memory>

namespace backend {

class EmbeddedConnection final : public Connection {
 public:
  // Throws StoreError when the file cannot be opened.
  explicit EmbeddedConnection(const std::filesystem::path& file, ServiceConfig config = EmbeddedConfig());

  Response Exchange(const Request& request) override;
  std::string Describe() const override;

  static ServiceConfig EmbeddedConfig();

 private:
  std::filesystem::path m_File;
  std::unique_ptr<SqliteStore> m_Store;
  std::unique_ptr<Service> m_Service;
};

}  // namespace backend
