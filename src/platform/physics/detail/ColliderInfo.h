#pragma once
// What the physics world keeps beside each Box2D fixture and body (in their user data).
// Box2D 2.4 only offers non-const access to user data, hence the casts.

#include "platform/physics/ContactReceiver.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

namespace physics::detail {

struct ColliderInfo {
  int layer = 0;
  bool surface = false;
  void* user = nullptr;
};

inline ColliderInfo* InfoOf(const b2Fixture* fixture) {
  return reinterpret_cast<ColliderInfo*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
inline ContactReceiver* ReceiverOf(const b2Body* body) {
  return reinterpret_cast<ContactReceiver*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// A fixture as one side of a contact or query result: its body's receiver, its collider tag
// and layer (a fixture without info reads as an untagged layer-0 collider).
inline ContactSide SideOf(const b2Fixture* fixture) {
  ContactSide side;
  side.receiver = ReceiverOf(fixture->GetBody());
  if (const ColliderInfo* info = InfoOf(fixture)) {
    side.collider = info->user;
    side.layer = info->layer;
  }
  return side;
}

}  // namespace physics::detail
