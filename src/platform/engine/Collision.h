#pragma once
// What a collision hook is told about one contact. The physics layer fills it and hands it to
// the components of both objects through DispatchCollisionEnter (PhysicsHooks.h).
// The record is transient: keep what you need, not the record.

#include <glm/vec3.hpp>

#include "platform/engine/Ref.h"

namespace engine {

class GameObject;

struct Collision {
  Ref<GameObject> gameObject;               // the other object
  glm::vec3 relativeVelocity{0.0f};         // velocity of the other body relative to this one, m/s
  glm::vec3 point{0.0f};                    // contact point, world space
  glm::vec3 normal{0.0f, 1.0f, 0.0f};       // contact normal, world space, pointing to this body
  int contactCount = 1;                     // contact points; 0: none (`point` means nothing)
};

}  // namespace engine
