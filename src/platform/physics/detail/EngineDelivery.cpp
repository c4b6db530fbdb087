#include "platform/physics/detail/EngineDelivery.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/PhysicsHooks.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace physics::detail {
namespace {

physics::Collider* ColliderOf(const ContactSide& side) {
  return static_cast<physics::Collider*>(side.collider);
}

// The objects that hear about a contact of this collider: its own and its Rigidbody's.
template <class Fn>
void ForEachTarget(physics::Collider& self, Fn&& fn) {
  engine::GameObject& own = self.gameObject();
  fn(own);
  if (Rigidbody* rb = self.attachedRigidbody()) {
    engine::GameObject& bodyObject = rb->gameObject();
    if (&bodyObject != &own) fn(bodyObject);
  }
}

// Hands a trigger contact to the engine through `dispatch` (enter or exit).
void DeliverTrigger(const TriggerContact& t, void (*dispatch)(engine::GameObject&, engine::GameObject&)) {
  physics::Collider* self = ColliderOf(t.self);
  physics::Collider* other = ColliderOf(t.other);
  if (!self || !other) return;
  engine::GameObject& otherObject = other->gameObject();
  ForEachTarget(*self, [&](engine::GameObject& target) { dispatch(target, otherObject); });
}

}  // namespace

EngineDelivery& EngineDelivery::Instance() {
  // Stateless: one receiver serves every body of every world.
  static EngineDelivery delivery;
  return delivery;
}

void EngineDelivery::OnCollisionEnter(const Collision& c) {
  physics::Collider* self = ColliderOf(c.self);
  physics::Collider* other = ColliderOf(c.other);
  if (!self || !other) return;
  engine::Collision record;
  record.gameObject = &other->gameObject();
  record.relativeVelocity = c.relativeVelocity;
  record.point = c.point;
  record.contactCount = c.contactCount;
  record.normal = -c.normal;  // the engine's normal points toward the receiving body
  ForEachTarget(*self, [&](engine::GameObject& target) {
    engine::DispatchCollisionEnter(target, record);
  });
}

void EngineDelivery::OnTriggerEnter(const TriggerContact& t) {
  DeliverTrigger(t, &engine::DispatchTriggerEnter);
}

void EngineDelivery::OnTriggerExit(const TriggerContact& t) {
  DeliverTrigger(t, &engine::DispatchTriggerExit);
}

}  // namespace physics::detail
