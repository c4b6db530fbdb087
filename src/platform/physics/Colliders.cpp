/*
 * Turns each collider's local size, radius or points into a shape in the body's coordinates and
 * hands it to the PhysicsWorld. A point first gets center added in the collider's own plane, then
 * is turned by angle and shifted by offset, so center turns with the collider.
 */
#include "platform/physics/Colliders.h"

#include <cmath>

namespace physics {
namespace {

// A point of the collider's local plane on the body it sits on.
struct Placement {
  glm::vec2 offset;
  float c, s;
  Placement(glm::vec2 o, float angle) : offset(o), c(std::cos(angle)), s(std::sin(angle)) {}
  // Turns counterclockwise before shifting: with offset (1, 0) and angle 90 degrees, the point (2,
  // 0) lands on (1, 2).
  glm::vec2 operator()(glm::vec2 p) const { return offset + glm::vec2(c * p.x - s * p.y, s * p.x + c * p.y); }
};

std::vector<glm::vec2> Place(const std::vector<glm::vec2>& points, glm::vec2 center,
                             const Placement& place) {
  std::vector<glm::vec2> out;
  out.reserve(points.size());
  for (glm::vec2 p : points) out.push_back(place(center + p));
  return out;
}

}  // namespace

Fixtures BoxCollider::Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                            const ColliderDesc& desc) const {
  const Placement place(offset, angle);
  BoxShape box;
  // Box2D takes half extents, so a size of (2, 4) becomes (1, 2).
  box.halfSize = 0.5f * size;
  box.center = place(center);
  // Placement only moved the centre; the sides need the angle as well.
  box.angle = angle;
  return world.AddBox(body, box, desc);
}

Fixtures PolygonCollider::Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                                const ColliderDesc& desc) const {
  PolygonShape polygon;
  polygon.points = Place(points, center, Placement(offset, angle));
  return world.AddPolygon(body, polygon, desc);
}

Fixtures CircleCollider::Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                               const ColliderDesc& desc) const {
  CircleShape circle;
  circle.radius = radius;
  circle.center = Placement(offset, angle)(center);
  return world.AddCircle(body, circle, desc);
}

Fixtures ChainCollider::Build(PhysicsWorld& world, Body body, glm::vec2 offset, float angle,
                              const ColliderDesc& desc) const {
  ChainShape chain;
  chain.points = Place(points, center, Placement(offset, angle));
  chain.loop = loop;
  chain.oneSided = oneSided;
  return world.AddChain(body, chain, desc);
}

}  // namespace physics
