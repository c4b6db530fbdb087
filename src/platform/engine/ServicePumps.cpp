/*
 * Runs registered callbacks once per frame from a component on an object in the World. Add creates
 * that object when none is held and subscribes a wrapper around the pump; the component's Update
 * finds the pumps through the current context and raises the event that calls the wrappers.
 */
#include "platform/engine/ServicePumps.h"

#include <exception>

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace engine {
namespace {

// Pumps the context's services once per frame.
class ServicePump final : public Component {
 public:
  void Update() override {
    if (ServicePumps* pumps = ServicePumps::Find()) pumps->PumpAll();
  }
};

}  // namespace

Subscription ServicePumps::Add(std::string name, Pump pump) {
  ServicePumps& self = Context().Get<ServicePumps>();
  if (!self.m_Object) {
    GameObject& object = World::Current().CreateObject("ServicePump");
    object.AddComponent<ServicePump>();
    DontDestroyOnLoad(object);
    self.m_Object = Ref<GameObject>(&object);
  }
  // The try sits inside each wrapper, so an exception stops at its own pump and does not unwind
  // through Raise.
  return self.m_Pumps.Subscribe([name = std::move(name), pump = std::move(pump)] {
    try {
      pump();
    } catch (const std::exception& e) {
      Log::Error("Servicing {0} failed: {1}", name, e.what());
    } catch (...) {
      Log::Error("Servicing {0} failed", name);
    }
  });
}

ServicePumps* ServicePumps::Find() {
  GameContext* context = GameContext::Current();
  return context ? context->Find<ServicePumps>() : nullptr;
}

void ServicePumps::PumpAll() { m_Pumps.Raise(); }

}  // namespace engine
