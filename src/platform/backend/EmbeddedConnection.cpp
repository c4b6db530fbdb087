/*
 * Answers requests inside this process by passing each one straight to a Service that works on a
 * SQLite store.
 */
#include "platform/backend/EmbeddedConnection.h"

namespace backend {

// The service holds on to the store's dereferenced object, so m_Store must stay declared before
// m_Service.
EmbeddedConnection::EmbeddedConnection(const std::filesystem::path& file, ServiceConfig config)
    : m_File(file), m_Store(std::make_unique<SqliteStore>(file)),
      m_Service(std::make_unique<Service>(*m_Store, std::move(config))) {}

ServiceConfig EmbeddedConnection::EmbeddedConfig() {
  ServiceConfig config;
  config.perTicket = {0, 0};
  config.perAddress = {0, 0};
  return config;
}

Response EmbeddedConnection::Exchange(const Request& request) { return m_Service->Handle(request); }

std::string EmbeddedConnection::Describe() const { return "embedded (" + m_File.string() + ")"; }

}  // namespace backend
