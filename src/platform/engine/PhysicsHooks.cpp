#include "platform/engine/PhysicsHooks.h"

#include "platform/engine/World.h"
#include "platform/engine/detail/HookCall.h"

namespace engine {

class detail::ContactHooks {
 public:
  // Calls one contact hook on every component of the target that overrides it. Walks the
  // components by index: a hook may add components (they get the next contact) or destroy
  // some (deferred to the frame's end, and skipped from then on).
  template <class Call>
  static void Dispatch(GameObject& target, HookBits hook, const char* name, Call&& call) {
    if (!target.activeInHierarchy() || target.IsDestroying()) return;
    World::HookScope scope(target.world());
    const std::size_t count = target.m_Components.size();
    for (std::size_t i = 0; i < count; ++i) {
      Component& c = *target.m_Components[i];
      if ((c.m_Hooks & hook) && !c.IsDestroying()) CallHook(c, name, [&] { call(c); });
    }
  }
};

void DispatchCollisionEnter(GameObject& target, const Collision& collision) {
  detail::ContactHooks::Dispatch(target, detail::kHookCollisionEnter, "OnCollisionEnter",
                                 [&](Component& c) { c.OnCollisionEnter(collision); });
}

void DispatchTriggerEnter(GameObject& target, GameObject& other) {
  detail::ContactHooks::Dispatch(target, detail::kHookTriggerEnter, "OnTriggerEnter",
                                 [&](Component& c) { c.OnTriggerEnter(other); });
}

void DispatchTriggerExit(GameObject& target, GameObject& other) {
  detail::ContactHooks::Dispatch(target, detail::kHookTriggerExit, "OnTriggerExit",
                                 [&](Component& c) { c.OnTriggerExit(other); });
}

}  // namespace engine
