#pragma once
// engine::ServicePumps: the services of a game that must be serviced on the main thread once
// per frame (the networking client, the back-end client, anything whose answers arrive from a
// socket or a worker thread and must be handed to components on the main thread).
//
// Contract:
// - ServicePumps::Add(name, pump) registers a pump in the current game context and returns a
//   Subscription; the pump is called once per frame until that Subscription is reset or
//   destroyed. Keep it in the service, so a destroyed service is never pumped.
// - Pumps run in the Update phase of the frame (World.h, step 6), in the order they were
//   added, from a component on an object named "ServicePump" that survives scene loads. The
//   object is made in the current World by the first Add, so a service added before the
//   game's own objects is pumped before their Update. Whatever a pump delivers therefore
//   reaches components on the main thread, in the Update phase, to those enabled at the time.
// - A pump that throws is logged as an error; the others still run.
// - A pump may add or remove pumps; one added during the pumping first runs next frame.

#include <functional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace engine {

class GameObject;

class ServicePumps {
 public:
  using Pump = std::function<void()>;

  // Registers on the current context's pumps (creating them and their object on first use).
  [[nodiscard]] static Subscription Add(std::string name, Pump pump);
  // The current context's pumps, nullptr when no pump was ever added.
  static ServicePumps* Find();

  // Runs every pump once. The pump object calls it each frame.
  void PumpAll();
  std::size_t Count() const { return m_Pumps.SubscriberCount(); }

 private:
  Event<> m_Pumps;
  Ref<GameObject> m_Object;
};

}  // namespace engine
