#pragma once
// The game context's networking client: one per running game.
//
// The game reaches the client through NetworkService::Current() (the service of the current
// engine::GameContext). By default the client runs on the steady clock over ENet; a test or a
// tool installs a client on another clock and transport with Install().

#include "platform/net/Client.h"

#include <memory>

namespace net {

class NetworkService {
 public:
  NetworkService();
  NetworkService(const NetworkService&) = delete;
  NetworkService& operator=(const NetworkService&) = delete;

  Client& Get() { return *m_Client; }
  // A handle that reads empty once this client is replaced or the service is gone; components
  // keep this rather than a pointer, so that they never reach a destroyed client.
  std::weak_ptr<Client> Handle() const { return m_Client; }
  // Replaces the client (the old one disconnects) with one on this clock and transport.
  Client& Install(const Clock& clock, TransportFactory factory);

  // The client of the current game context (created on first use).
  static Client& Current();

 private:
  SteadyClock m_SteadyClock;
  std::shared_ptr<Client> m_Client;
};

}  // namespace net
