#include "platform/net/NetworkView.h"

#include "platform/net/Client.h"

namespace net {

void NetworkView::SetObserved(View::Observer observer) {
  if (Bound()) m_Bind->view->SetObserver(std::move(observer));
}

void NetworkView::RegisterRpc(std::string method, View::RpcHandler handler) {
  if (Bound()) m_Bind->view->RegisterRpc(std::move(method), std::move(handler));
}

bool NetworkView::Rpc(const std::string& method, ReceiverGroup targets, std::vector<Value> args) {
  return Bound() && m_Bind->view->Rpc(method, targets, std::move(args));
}

void NetworkView::OnDestroy() {
  auto client = m_Bind->client.lock();
  // Look the view up again rather than trusting the pointer: the client may have dropped it.
  View* view = client && m_Bind->view ? client->FindView(m_Bind->viewId) : nullptr;
  Unbind();
  if (!view) return;  // never bound, or the client and its views are gone
  // The object's components are going: nothing of theirs may be called again.
  view->SetObserver(nullptr);
  if (view->IsMine()) client->Destroy(view->ViewId());
}

}  // namespace net
