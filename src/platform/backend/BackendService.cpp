/*
 * Chooses the connection the back-end client talks over, builds the client on first use and ties
 * its polling to the frame loop. Both ways of getting a client, GetClient and UseConnection, end
 * in InstallPump. The device id and model are worked out without the client.
 */
#include "platform/backend/BackendService.h"

#include "platform/backend/EmbeddedConnection.h"
#include "platform/backend/HttpConnection.h"
#include "platform/backend/service/Secrets.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/ServicePumps.h"
#include "platform/engine/World.h"

#include <sys/utsname.h>

namespace backend {
namespace {

std::unique_ptr<Connection> DefaultConnection() {
  const std::string url = engine::Prefs::Current().GetString(BackendService::kUrlKey);
  if (!url.empty()) {
    // A malformed URL is logged and falls through to the embedded back-end.
    if (HttpConnection::IsValidUrl(url)) return std::make_unique<HttpConnection>(url);
    engine::Log::Error("The stored back-end URL is not http[s]://host:port; using the embedded back-end");
  }
  const std::filesystem::path& prefs = engine::Prefs::Current().File();
  // Preferences in /home/p/prefs.json give /home/p/backend.db.
  const std::filesystem::path file = prefs.empty() ? std::filesystem::path(":memory:") : prefs.parent_path() / "backend.db";
  try {
    return std::make_unique<EmbeddedConnection>(file);
  } catch (const std::exception& e) {
    engine::Log::Error("The embedded back-end cannot open {0} ({1}); it runs in memory this time", file.string(), e.what());
    return std::make_unique<EmbeddedConnection>(":memory:");
  }
}

}  // namespace

BackendService::~BackendService() = default;

BackendService& BackendService::Current() { return engine::Context().Get<BackendService>(); }

Client& BackendService::GetClient() {
  if (!m_Client) m_Client = std::make_unique<Client>(DefaultConnection());
  InstallPump();
  return *m_Client;
}

void BackendService::UseConnection(std::unique_ptr<Connection> connection) {
  // The new client is built before the old one is destroyed. The old one takes its ticket and
  // undelivered answers with it, so a login is needed again, and references from an earlier
  // GetClient() dangle.
  m_Client = std::make_unique<Client>(std::move(connection));
  InstallPump();
}

bool BackendService::UseHttp(const std::string& url) {
  if (!HttpConnection::IsValidUrl(url)) return false;
  UseConnection(std::make_unique<HttpConnection>(url));
  return true;
}

int BackendService::Poll() { return m_Client ? m_Client->Poll() : 0; }

void BackendService::InstallPump() {
  // Without a World nothing is registered, and the next GetClient() tries again.
  if (m_Pump.Active() || !engine::Context().Find<engine::World>()) return;
  // Goes through Poll() rather than holding the client, so the pump keeps working after
  // UseConnection swaps it.
  m_Pump = engine::ServicePumps::Add("the back-end client", [this] { Poll(); });
}

std::string BackendService::DeviceId() {
  // A replaced source is used as it is, even when it gives an empty id, and nothing is stored.
  if (m_DeviceIdSource) return m_DeviceIdSource();
  engine::Prefs& prefs = engine::Prefs::Current();
  std::string id = prefs.GetString(kDeviceIdKey);
  if (id.empty()) {
    id = RandomHex(16);
    prefs.SetString(kDeviceIdKey, id);
  }
  return id;
}

std::string BackendService::DeviceModel() const {
  utsname name{};
  if (uname(&name) != 0) return "unknown";
  return std::string(name.sysname) + " " + name.machine;
}

}  // namespace backend
