/*
 * Flattens world-space queries onto the plane, runs them in the current scene's PhysicsWorld and
 * turns the user tags of the results back into Collider pointers.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"

namespace physics {

std::optional<Hit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance, LayerMask mask, bool hitTriggers) {
  glm::vec2 dir = ToPlane(direction);
  const float length = glm::length(dir);
  // A vertical direction has no length in the plane. The negated test also refuses a NaN distance.
  if (length < 1e-6f || !(maxDistance > 0.0f)) return std::nullopt;
  // Unit length makes maxDistance count metres in the plane: direction (3, 4) with 10 ends the ray
  // at from + (6, 8).
  dir /= length;
  const glm::vec2 from = ToPlane(origin);
  auto found = PhysicsScene::Current().World().Raycast(from, from + dir * maxDistance,
                                                        {.mask = mask, .triggers = hitTriggers});
  if (!found || !found->hit.collider) return std::nullopt;
  Hit hit;
  hit.collider = static_cast<Collider*>(found->hit.collider);
  hit.gameObject = &hit.collider->gameObject();
  hit.point = ToWorld(found->point, origin.y);
  hit.normal = ToWorld(found->normal);
  hit.distance = found->distance;
  return hit;
}

std::vector<Collider*> Physics::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                           float yawRadians, LayerMask mask, bool hitTriggers) {
  std::vector<ContactSide> sides;
  PhysicsScene::Current().World().OverlapBox(ToPlane(center), {halfExtents.x, halfExtents.z},
                                             BodyAngleFromYaw(yawRadians),
                                             {.mask = mask, .triggers = hitTriggers}, sides);
  std::vector<Collider*> out;
  // There is one side per overlapped fixture, so a collider made of several triangles can be
  // listed more than once.
  for (const ContactSide& s : sides)
    if (s.collider) out.push_back(static_cast<Collider*>(s.collider));
  return out;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  PhysicsWorld& world = PhysicsScene::Current().World();
  world.Layers().SetIgnore(a, b, ignore);
  // Box2D keeps its earlier decision for existing contacts until their fixtures are refiltered.
  world.RefreshFilters();
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  return !PhysicsScene::Current().World().Layers().Touch(a, b);
}

}  // namespace physics
