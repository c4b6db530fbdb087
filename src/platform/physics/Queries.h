#pragma once
// Results of ray and shape queries against the physics world.

#include "platform/physics/ContactReceiver.h"

#include <glm/glm.hpp>

namespace physics {

struct RaycastHit {
  ContactSide hit;            // what the ray struck
  glm::vec2 point{0.0f};      // plane coordinates
  glm::vec2 normal{0.0f};     // plane, unit, facing the ray
  float fraction = 0.0f;      // 0 at the start of the ray, 1 at its end
  float distance = 0.0f;      // metres from the start
};

// Which colliders a query sees: solid ones always; trigger zones only when asked; ground
// surfaces never (they are looked up per point, see Body::SurfaceLayerAt).
struct QueryFilter {
  unsigned int mask = 0xFFFFFFFFu;  // layers to see
  bool triggers = false;
};

}  // namespace physics
