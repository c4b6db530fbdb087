#pragma once
// What the physics world hands to a body when it starts touching another one, or enters or
// leaves a trigger zone. The records are transient: read them during the call, keep copies.

#include <glm/glm.hpp>

namespace physics {

class ContactReceiver;

// One side of a contact as the other side sees it.
struct ContactSide {
  ContactReceiver* receiver = nullptr;  // the body's receiver; null once it was destroyed
  void* collider = nullptr;             // the collider's user tag (e.g. its component)
  int layer = 0;                        // the collider's layer
};

// A solid contact that began during the last step.
struct Collision {
  ContactSide self;    // the receiving body's own collider
  ContactSide other;   // what it hit
  glm::vec3 point{0.0f};     // first contact point, world space (y = 0)
  glm::vec3 normal{0.0f};    // unit, pointing from the receiving body toward the other
  // The other body's velocity minus the receiving body's, both taken at the contact point
  // just before the impact, m/s. A car driving into a wall at 30 m/s sees length 30.
  glm::vec3 relativeVelocity{0.0f};
  int contactCount = 1;      // contact points (0: no point; `point` is then the body's centre)
};

// A body overlapping a trigger zone (or a trigger zone overlapped by a body).
struct TriggerContact {
  ContactSide self;
  ContactSide other;
};

}  // namespace physics
