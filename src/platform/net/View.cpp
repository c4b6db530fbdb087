/*
 * Passes a view's outgoing remote calls to its client and runs the handler registered under an
 * incoming call's name.
 */
#include "platform/net/View.h"

#include "platform/engine/Log.h"
#include "platform/net/Client.h"

namespace net {

bool View::Rpc(const std::string& method, ReceiverGroup targets, std::vector<Value> args) {
  return m_Client.SendRpc(*this, method, targets, std::move(args));
}

bool View::Invoke(const std::string& method, const std::vector<Value>& args, const MessageInfo& info) {
  auto it = m_Rpcs.find(method);
  if (it == m_Rpcs.end()) {
    engine::Log::Warning("View {0} has no remote procedure \"{1}\"", m_Data.viewId, method);
    return false;
  }
  // Erasing the map entry would destroy the std::function in mid-call, so a copy runs.
  auto handler = it->second;  // the handler may unregister itself
  handler(args, info);
  return true;
}

}  // namespace net
