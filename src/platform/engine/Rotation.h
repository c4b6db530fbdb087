#pragma once
// Blending rotations.

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Blends from a toward b by t (0..1) component-wise and normalises: the cheap blend for small
// per-frame or per-message steps. It goes the short way round (q and -q are the same turn).
inline glm::quat NlerpShortWay(const glm::quat& a, const glm::quat& b, float t) {
  const glm::quat to = glm::dot(a, b) < 0.0f ? -b : b;
  const glm::quat blended = a * (1.0f - t) + to * t;
  const float length = glm::length(blended);
  return length > 1e-6f ? blended / length : to;
}

}  // namespace engine
