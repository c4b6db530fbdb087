/*
 * Owns the context's client and swaps it on request.
 */
#include "platform/net/NetworkService.h"

#include "platform/engine/GameContext.h"
#include "platform/net/EnetTransport.h"

namespace net {

// m_SteadyClock is declared before m_Client, so it exists when the client receives it.
NetworkService::NetworkService()
    : m_Client(std::make_shared<Client>(m_SteadyClock, [] { return EnetTransport::CreateClient(); })) {}

Client& NetworkService::Install(const Clock& clock, TransportFactory factory) {
  // The new client is built before the old reference is dropped.
  m_Client = std::make_shared<Client>(clock, std::move(factory));
  return *m_Client;
}

Client& NetworkService::Current() { return engine::Context().Get<NetworkService>().Get(); }

}  // namespace net
