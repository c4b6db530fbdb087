/*
 * Turns its object to the car's heading after the frame's updates, using the car found once in
 * Start.
 */
#include "presentation/ProjectorStabilizationTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"

namespace presentation {

void ProjectorStabilizationTransform::Start() {
  Car = GetComponentInParent<kit::CarController>();
  if (!Car) {
    engine::Log::Error("CarController not found in parent");
    world().Destroy(gameObject());
  }
}

void ProjectorStabilizationTransform::LateUpdate() {
  kit::CarController* car = Car.Get();
  // Without a car the last rotation stays.
  if (!car) return;
  glm::vec3 flat = car->transform().forward();
  // A nose raised 30 degrees toward +z, (0, 0.5, 0.87), becomes (0, 0, 0.87): same heading, no
  // pitch.
  flat.y = 0.0f;
  // LookRotation gives the identity for a zero direction.
  transform().SetRotation(engine::Transform::LookRotation(flat, {0.0f, 1.0f, 0.0f}));
}

}  // namespace presentation
