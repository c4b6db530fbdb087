#pragma once
// net::NetworkBehaviour: a component that receives the networking client's notifications while
// it is enabled. It registers with the current context's client in OnEnable and unregisters in
// OnDisable (which the engine also runs before OnDestroy), so a disabled or destroyed component
// is never called. A subclass that overrides OnEnable or OnDisable calls the base first.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/net/Callbacks.h"

#include <memory>

namespace net {

class NetworkBehaviour : public engine::Component, public Callbacks {
 public:
  void OnEnable() override;
  void OnDisable() override;

 protected:
  NetworkBehaviour() = default;

 private:
  engine::Fresh<std::weak_ptr<class Client>> m_RegisteredWith;  // a copy starts unregistered
};

}  // namespace net
