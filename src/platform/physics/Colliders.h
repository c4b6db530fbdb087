#pragma once
// The collider shapes: a box (cars, obstacles, trigger boxes), a polygon (zones, ground
// areas, obstacles of any simple outline), a circle, and a chain (track borders and loops).
// See Collider.h for what all of them share.

#include "platform/physics/Collider.h"

#include <vector>

namespace physics {

class BoxCollider final : public Collider {
 public:
  glm::vec2 size{1.0f, 1.0f};  // width (x) and length (y), metres

 protected:
  Fixtures Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                 const ColliderDesc& desc) const override;
};

class PolygonCollider final : public Collider {
 public:
  std::vector<glm::vec2> points;  // outline, either winding, no crossings

 protected:
  bool Configured() const override { return !points.empty(); }
  Fixtures Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                 const ColliderDesc& desc) const override;
};

class CircleCollider final : public Collider {
 public:
  float radius = 0.5f;

 protected:
  Fixtures Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                 const ColliderDesc& desc) const override;
};

// A wall line through the points; solid from both sides unless oneSided.
class ChainCollider final : public Collider {
 public:
  std::vector<glm::vec2> points;
  bool loop = false;
  bool oneSided = false;

 protected:
  bool Configured() const override { return !points.empty(); }
  Fixtures Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                 const ColliderDesc& desc) const override;
};

}  // namespace physics
