/*
 * Flattens the object's position and heading onto the ground, rescaling the heading to unit length
 * because dropping y shortens a tilted forward.
 */
#include "platform/engine/render/ShadowProjector.h"

#include "platform/engine/Transform.h"

#include <glm/geometric.hpp>

namespace engine {

glm::vec3 ShadowProjector::GroundCentre() const {
  glm::vec3 p = transform().position();
  p.y = 0.015f;
  return p;
}

glm::vec3 ShadowProjector::GroundForward() const {
  glm::vec3 f = transform().forward();
  f.y = 0.0f;
  const float length = glm::length(f);
  return length > 1e-6f ? f / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace engine
