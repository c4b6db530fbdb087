#include "platform/engine/PhysicsHooks.h"

#include "platform/engine/World.h"
#include "platform/engine/detail/HookCall.h"

namespace engine {

// Each dispatcher walks the components by index: a hook may add components (they get the next
// contact) or destroy some (deferred to the frame's end, and skipped from then on).

void DispatchCollisionEnter(GameObject& target, const Collision& collision) {
  if (!target.activeInHierarchy() || target.IsDestroying()) return;
  World::HookScope scope(target.world());
  const std::size_t count = target.m_Components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *target.m_Components[i];
    if ((c.m_Hooks & detail::kHookCollisionEnter) && !c.IsDestroying())
      detail::CallHook(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(collision); });
  }
}

void DispatchTriggerEnter(GameObject& target, GameObject& other) {
  if (!target.activeInHierarchy() || target.IsDestroying()) return;
  World::HookScope scope(target.world());
  const std::size_t count = target.m_Components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *target.m_Components[i];
    if ((c.m_Hooks & detail::kHookTriggerEnter) && !c.IsDestroying())
      detail::CallHook(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
  }
}

void DispatchTriggerExit(GameObject& target, GameObject& other) {
  if (!target.activeInHierarchy() || target.IsDestroying()) return;
  World::HookScope scope(target.world());
  const std::size_t count = target.m_Components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = *target.m_Components[i];
    if ((c.m_Hooks & detail::kHookTriggerExit) && !c.IsDestroying())
      detail::CallHook(c, "OnTriggerExit", [&] { c.OnTriggerExit(other); });
  }
}

}  // namespace engine
