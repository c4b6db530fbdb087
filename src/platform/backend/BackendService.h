#pragma once
// The back-end of the current game context: its client, the device id of this install, and
// the pump that delivers the client's answers on the main thread.
//
// - Which back-end: UseHttp(url) or UseConnection() choose one; with no choice, the stored
//   preference "backend_url" names a server, and when it is empty the back-end is embedded:
//   the server's own code in this process on "backend.db" beside the profile's preference
//   file (in memory when the preferences are, as in tests), so the game works offline.
// - The pump: the first GetClient() with a World in the context registers Poll() with the
//   engine's ServicePumps, so answers arrive in the Update phase of a frame, on the main
//   thread. Poll() may also be called by hand (commands without a frame loop).
// - The device id: off phones there is no device bridge, so each install generates a random
//   id on first use and keeps it in the stored preference "backend_device_id". Tests can
//   replace the source (an empty id means "none").

#include "platform/backend/Client.h"
#include "platform/engine/Event.h"

#include <functional>
#include <memory>
#include <string>

namespace backend {

class BackendService {
 public:
  BackendService() = default;
  ~BackendService();
  BackendService(const BackendService&) = delete;
  BackendService& operator=(const BackendService&) = delete;

  static BackendService& Current();

  Client& GetClient();
  void UseConnection(std::unique_ptr<Connection> connection);
  // False (and nothing changed) for a URL that is not "http[s]://host[:port]".
  bool UseHttp(const std::string& url);

  // Runs the answers that arrived (main thread).
  int Poll();

  std::string DeviceId();
  void SetDeviceIdSource(std::function<std::string()> source) { m_DeviceIdSource = std::move(source); }
  std::string DeviceModel() const;

  static constexpr const char* kDeviceIdKey = "backend_device_id";
  static constexpr const char* kUrlKey = "backend_url";

 private:
  void InstallPump();

  std::unique_ptr<Client> m_Client;
  std::function<std::string()> m_DeviceIdSource;
  engine::Subscription m_Pump;
};

}  // namespace backend
