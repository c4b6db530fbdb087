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
#include "platform/net/View.h"

#include <memory>

namespace net {

class NetworkView : public engine::Component {
 public:
  NetworkView() = default;
  NetworkView(const NetworkView& other) : engine::Component(other) {}  // a copy starts unbound

  bool Bound() const { return m_View != nullptr && !m_Client.expired(); }

  View* view() const { return Bound() ? m_View : nullptr; }
  std::int32_t ViewId() const { return Bound() ? m_View->ViewId() : 0; }
  int OwnerActor() const { return Bound() ? m_View->OwnerActor() : 0; }
  bool IsMine() const { return Bound() && m_View->IsMine(); }

  void SetObserved(View::Observer observer);
  void RegisterRpc(std::string method, View::RpcHandler handler);
  bool Rpc(const std::string& method, ReceiverGroup targets, std::vector<Value> args);

  // Used by the binding: the view and the client that owns it.
  void Bind(View* view, std::weak_ptr<Client> client) {
    m_View = view;
    m_ViewId = view ? view->ViewId() : 0;
    m_Client = std::move(client);
  }
  void Unbind() {
    m_View = nullptr;
    m_Client.reset();
  }

  void OnDestroy() override;

 private:
  View* m_View = nullptr;
  std::int32_t m_ViewId = 0;
  std::weak_ptr<Client> m_Client;
};

}  // namespace net
