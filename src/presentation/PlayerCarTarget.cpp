/*
 * Reads the race's player car into the pose and velocity that the camera rig follows.
 */
#include "presentation/CameraController.h"

#include "platform/kit/CarController.h"
#include "platform/kit/RaceHost.h"
#include "platform/physics/Rigidbody.h"

namespace presentation {

std::optional<CameraController::Target> PlayerCarTarget() {
  const kit::CarController* car = kit::race::PlayerCar();
  if (!car) return std::nullopt;
  CameraController::Target target;
  target.position = car->transform().position();
  target.rotation = car->transform().rotation();
  // Without a body the velocity stays zero, so the rig aims at the car itself.
  if (const physics::Rigidbody* body = car->RB()) target.velocity = body->velocity();
  return target;
}

}  // namespace presentation
