/*
 * Turns Box2D's begin and end callbacks into records queued in m_Pending in the order they come.
 * Box2D is still at work during a callback, so no receiver is called here; what a record needs is
 * copied out of the contact at once. Forget and ForgetCollider blank the sides of queued records
 * whose owner goes away.
 */
#include "platform/physics/detail/ContactRecorder.h"

#include "platform/physics/Body.h"
#include "platform/physics/detail/ColliderInfo.h"

#include <box2d/b2_contact.h>

namespace physics::detail {
namespace {

bool IsSurface(const b2Fixture* fixture) {
  const ColliderInfo* info = InfoOf(fixture);
  return info && info->surface;
}

}  // namespace

void ContactRecorder::BeginContact(b2Contact* contact) {
  const b2Fixture* fa = contact->GetFixtureA();
  const b2Fixture* fb = contact->GetFixtureB();
  if (IsSurface(fa) || IsSurface(fb)) return;  // ground surfaces are looked up, not reported

  PendingContact pending;
  pending.bodyA = fa->GetBody();
  pending.bodyB = fb->GetBody();
  pending.a = SideOf(fa);
  pending.b = SideOf(fb);
  // Box2D computes no contact points for sensors, so a trigger record carries just its two sides.
  if (fa->IsSensor() || fb->IsSensor()) {
    pending.kind = ContactKind::TriggerEnter;
    m_Pending.push_back(pending);
    return;
  }
  pending.kind = ContactKind::Collision;
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  b2Vec2 point = manifold.points[0];
  if (contact->GetManifold()->pointCount == 0) point = fa->GetBody()->GetPosition();
  // Taken at the contact point, so spin counts as well as travel. The normal runs from A to B:
  // with A moving at (10, 0) and B at (-5, 0), B minus A is (-15, 0), against the normal as they
  // close in.
  const b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(point);
  const b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(point);
  pending.point = ToWorld(Body::From(point));
  pending.normal = ToWorld(Body::From(manifold.normal));
  pending.velocityBminusA = ToWorld(Body::From(vb - va));
  pending.contactCount = contact->GetManifold()->pointCount;
  m_Pending.push_back(pending);
}

void ContactRecorder::EndContact(b2Contact* contact) {
  const b2Fixture* fa = contact->GetFixtureA();
  const b2Fixture* fb = contact->GetFixtureB();
  // The end of a solid contact is not recorded, only that of a trigger.
  if (!(fa->IsSensor() || fb->IsSensor())) return;
  if (IsSurface(fa) || IsSurface(fb)) return;
  PendingContact pending;
  pending.kind = ContactKind::TriggerExit;
  pending.bodyA = fa->GetBody();
  pending.bodyB = fb->GetBody();
  pending.a = SideOf(fa);
  pending.b = SideOf(fb);
  m_Pending.push_back(pending);
}

// The record stays for the other side. Clearing the body pointer also keeps a later body at the
// same address from matching it.
void ContactRecorder::Forget(const b2Body* body) {
  for (PendingContact& p : m_Pending) {
    if (p.bodyA == body) {
      p.bodyA = nullptr;
      p.a.receiver = nullptr;
      p.a.collider = nullptr;
    }
    if (p.bodyB == body) {
      p.bodyB = nullptr;
      p.b.receiver = nullptr;
      p.b.collider = nullptr;
    }
  }
}

void ContactRecorder::ForgetCollider(const void* user) {
  // Null marks an untagged collider, so there is nothing to clear.
  if (!user) return;
  for (PendingContact& p : m_Pending) {
    // Only the tag goes; the receiver belongs to the body and stays.
    if (p.a.collider == user) p.a.collider = nullptr;
    if (p.b.collider == user) p.b.collider = nullptr;
  }
}

}  // namespace physics::detail
