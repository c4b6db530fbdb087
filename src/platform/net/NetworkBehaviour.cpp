/*
 * Ties callback registration to the enabled span, remembering the client that took it.
 */
#include "platform/net/NetworkBehaviour.h"

#include "platform/engine/GameContext.h"
#include "platform/net/NetworkService.h"

namespace net {

void NetworkBehaviour::OnEnable() {
  NetworkService& service = engine::Context().Get<NetworkService>();
  service.Get().AddCallbackTarget(this);
  *m_RegisteredWith = service.Handle();
}

void NetworkBehaviour::OnDisable() {
  // Uses the remembered client, since the service may hold another by now.
  if (auto client = m_RegisteredWith->lock()) client->RemoveCallbackTarget(this);
  m_RegisteredWith->reset();
}

}  // namespace net
