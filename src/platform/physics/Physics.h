#pragma once
// Queries and settings of the current game's physics, in world coordinates (3D in, 3D out;
// heights are ignored: everything lies on the track's plane).

#include "platform/engine/LayerMask.h"
#include "platform/physics/Layers.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

namespace physics {

class Collider;

struct Hit {
  Collider* collider = nullptr;
  engine::GameObject* gameObject = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

struct Physics {
  // The nearest collider along the ray within maxDistance; trigger zones only when asked.
  static std::optional<Hit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance, LayerMask mask = kAllLayers,
                                    bool hitTriggers = false);
  // The colliders overlapping a box (centre, half extents in x and z, rotation about up).
  static std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                           float yawRadians = 0.0f, LayerMask mask = kAllLayers,
                                           bool hitTriggers = false);
  // The same with the engine's layer masks.
  static std::optional<Hit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance, engine::LayerMask mask,
                                    bool hitTriggers = false) {
    return Raycast(origin, direction, maxDistance, mask.value, hitTriggers);
  }
  static std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                           float yawRadians, engine::LayerMask mask,
                                           bool hitTriggers = false) {
    return OverlapBox(center, halfExtents, yawRadians, mask.value, hitTriggers);
  }
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
};

}  // namespace physics
