#pragma once
// The synchronised view of a networked object: its id, its owner, the stream its owner writes
// and its copies read, and the remote calls it receives.
//
// Views are made by the client: for objects this client creates (Client::Instantiate) and for
// the copies of other players' objects. The client owns them; a View stays valid until the
// object handler's OnDestroy for it has returned.
//
// The observer is called at the client's send rate on the owner (stream writing) and on every
// copy each time a state arrives (stream reading). Remote calls arrive at the handler registered
// under their name; one without a handler is logged and dropped.

#include "platform/net/Protocol.h"
#include "platform/net/Stream.h"
#include "platform/net/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace net {

class Client;

// What a view was created from; every copy gets the same.
struct InstantiateData {
  std::int32_t viewId = 0;
  int owner = 0;
  std::string templateName;
  Vector3 position{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint8_t group = 0;
  std::vector<Value> data;
  bool operator==(const InstantiateData&) const = default;
};

// About one received state or remote call.
struct MessageInfo {
  int sender = 0;                      // actor number
  std::uint64_t sentServerTimeMs = 0;  // server time when it was sent
  double SentTime() const { return static_cast<double>(sentServerTimeMs) / 1000.0; }
};

class View {
 public:
  using Observer = std::function<void(Stream&, const MessageInfo&)>;
  using RpcHandler = std::function<void(const std::vector<Value>&, const MessageInfo&)>;

  View(Client& client, InstantiateData data, bool isMine) : m_Client(client), m_Data(std::move(data)), m_IsMine(isMine) {}
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  std::int32_t ViewId() const { return m_Data.viewId; }
  int OwnerActor() const { return m_Data.owner; }
  bool IsMine() const { return m_IsMine; }
  const InstantiateData& Data() const { return m_Data; }

  void SetObserver(Observer observer) { m_Observer = std::move(observer); }
  bool HasObserver() const { return static_cast<bool>(m_Observer); }
  void RegisterRpc(std::string method, RpcHandler handler) { m_Rpcs[std::move(method)] = std::move(handler); }
  void UnregisterRpc(const std::string& method) { m_Rpcs.erase(method); }

  // Calls method on the views of targets (only the owner may); false when refused locally.
  bool Rpc(const std::string& method, ReceiverGroup targets, std::vector<Value> args);

  // Used by the client.
  void Observe(Stream& stream, const MessageInfo& info) {
    if (m_Observer) m_Observer(stream, info);
  }
  bool Invoke(const std::string& method, const std::vector<Value>& args, const MessageInfo& info);

 private:
  Client& m_Client;
  InstantiateData m_Data;
  bool m_IsMine;
  Observer m_Observer;
  std::map<std::string, RpcHandler, std::less<>> m_Rpcs;
};

}  // namespace net
