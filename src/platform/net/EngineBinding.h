#pragma once
// The networking client inside the engine: pumped once per frame, networked objects made as
// engine objects from registered templates.
//
// EngineBinding::Install() (once per game context, after its World exists) registers the
// client's Service() with the engine's main-thread service pumps (ServicePumps.h), before the
// game's own objects are made. So every notification arrives on the main thread, in the Update
// phase of the frame, to the NetworkBehaviours enabled at that moment.
//
// Templates are registered by name (RegisterTemplate); they stay inactive. When the service
// creates a networked object, its template is copied at the given position and rotation, a
// NetworkView on it (found or added) is bound to the view, and the copy is activated. When the
// service destroys it (owner left, owner destroyed it, this client left the room), the engine
// object is destroyed. A template name nobody registered is logged; the view then lives without
// an object.

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/net/Client.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace net {

class EngineBinding final : public ObjectHandler {
 public:
  EngineBinding() = default;
  ~EngineBinding() override;
  EngineBinding(const EngineBinding&) = delete;
  EngineBinding& operator=(const EngineBinding&) = delete;

  // Sets up the pump and the object handler of the current context; safe to call again.
  static EngineBinding& Install();

  void RegisterTemplate(const std::string& name, engine::GameObject& original);
  // The engine object of a view, nullptr when none.
  engine::GameObject* ObjectOf(std::int32_t viewId) const;

  void OnInstantiate(View& view) override;
  void OnDestroy(View& view) override;

 private:
  std::map<std::string, engine::Ref<engine::GameObject>> m_Templates;
  std::map<std::int32_t, engine::Ref<engine::GameObject>> m_Objects;
  engine::Subscription m_Pump;
  std::weak_ptr<Client> m_Client;
};

}  // namespace net
