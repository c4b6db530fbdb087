#pragma once
// net::NetworkView: the engine component that ties a scene object to its networked view.
//
// Every object created through the service (Client::Instantiate, or a copy of another player's)
// carries one, bound to its net::View before the object's first Awake, so components of the
// object find it from Awake on. The component whose state the view streams sets the observer;
// remote calls are registered here by name. Contract:
// - Bound() is false on templates and after the view is gone; the forwarders then do nothing.
// - Destroying the object of an owned view destroys it for every player; destroying a copy
//   only stops this client's copy from receiving.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/net/View.h"

#include <memory>

namespace net {

class NetworkView : public engine::Component {
 public:
  bool Bound() const { return m_Bind->view != nullptr && !m_Bind->client.expired(); }

  View* view() const { return Bound() ? m_Bind->view : nullptr; }
  std::int32_t ViewId() const { return Bound() ? m_Bind->view->ViewId() : 0; }
  int OwnerActor() const { return Bound() ? m_Bind->view->OwnerActor() : 0; }
  bool IsMine() const { return Bound() && m_Bind->view->IsMine(); }

  void SetObserved(View::Observer observer);
  void RegisterRpc(std::string method, View::RpcHandler handler);
  bool Rpc(const std::string& method, ReceiverGroup targets, std::vector<Value> args);

  // Used by the binding: the view and the client that owns it.
  void Bind(View* view, std::weak_ptr<Client> client) {
    m_Bind->view = view;
    m_Bind->viewId = view ? view->ViewId() : 0;
    m_Bind->client = std::move(client);
  }
  void Unbind() {
    m_Bind->view = nullptr;
    m_Bind->client.reset();
  }

  void OnDestroy() override;

 private:
  struct Binding {
    View* view = nullptr;
    std::int32_t viewId = 0;
    std::weak_ptr<Client> client;
  };
  engine::Fresh<Binding> m_Bind;  // a copy starts unbound
};

}  // namespace net
