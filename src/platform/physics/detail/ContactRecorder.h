#pragma once
// Listens to Box2D while it steps (or destroys contacts) and queues what happened, so the
// world can hand it to receivers once Box2D is done and bodies may be changed again.
// The queue keeps its capacity between steps: no allocation per step once warmed up.

#include "platform/physics/Collision.h"

#include <box2d/b2_world_callbacks.h>

#include <vector>

class b2Body;

namespace physics::detail {

enum class ContactKind { Collision, TriggerEnter, TriggerExit };

struct PendingContact {
  ContactKind kind = ContactKind::Collision;
  const b2Body* bodyA = nullptr;
  const b2Body* bodyB = nullptr;
  ContactSide a;
  ContactSide b;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};            // from a toward b
  glm::vec3 velocityBminusA{0.0f};   // at the contact point
  int contactCount = 0;              // manifold points (0: touching without a point yet)
};

class ContactRecorder final : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  std::vector<PendingContact>& Pending() { return m_Pending; }
  // Forgets the body on both sides of what is queued: it is being destroyed. The other
  // side still gets its record, with this side read as gone.
  void Forget(const b2Body* body);
  // Forgets a collider tag whose collider is being removed from a living body.
  void ForgetCollider(const void* user);

 private:
  std::vector<PendingContact> m_Pending;
};

}  // namespace physics::detail
