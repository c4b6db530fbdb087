/*
 * Moves a camera rig after a car by easing its root toward a point ahead of the car, while a
 * separate holder object takes the rotation. Start places both without easing and derives the
 * turning threshold that Update reads, so it has to run first. Both ask TargetPoint, which caches
 * its answer by frame number.
 */
#include "presentation/xCameraControllerr.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CarController.h"
#include "platform/kit/RaceEndGameStatisticsUI.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/CameraController.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace presentation {

kit::CarController* xCameraControllerr::thecar() { return kit::RaceEndGameStatisticsUI::Thecarr(); }

glm::vec3 xCameraControllerr::TargetPoint() {
  const std::int64_t frame = engine::Time::frameCount();
  if (CurrentFrame == frame) return m_TargetPoint;
  const kit::CarController* car = thecar();
  // The fallback is not cached, so a car that appears later in the same frame is still picked up.
  if (!car) return transform().position();
  glm::vec3 velocity{0.0f};
  if (const physics::Rigidbody* body = car->RB()) velocity = body->velocity();
  // A car at x = 10 moving at 20 units per second gives x = 30; without a rigidbody the point is
  // the car itself.
  m_TargetPoint = velocity + car->transform().position();
  CurrentFrame = frame;
  return m_TargetPoint;
}

void xCameraControllerr::Start() {
  transform().SetPosition(TargetPoint());
  if (const kit::CarController* car = thecar(); car && CameraHolder)
    CameraHolder->transform().SetRotation(car->transform().rotation());
  SqrMinDistance = 2.0f * MinDistanceForRotation;
  if (EnableRotation && CameraHolder) {
    const glm::vec3 along = TargetPoint() - transform().position();
    if (glm::dot(along, along) >= SqrMinDistance)
      CameraHolder->transform().SetRotation(CameraController::FlatLookRotation(along));
  }
}

void xCameraControllerr::Update() {
  const float dt = engine::Time::deltaTime();
  const glm::vec3 target = TargetPoint();
  const glm::vec3 position = transform().position();
  if (CameraHolder) {
    // Height is dropped so that a slope neither tilts the holder nor counts toward the threshold.
    const glm::vec3 along = glm::vec3(target.x, 0.0f, target.z) - glm::vec3(position.x, 0.0f, position.z);
    if (glm::dot(along, along) >= SqrMinDistance) {
      engine::Transform& holder = CameraHolder->transform();
      holder.SetRotation(CameraController::ShortNlerp(holder.rotation(), CameraController::FlatLookRotation(along),
                                                      std::min(dt * SetRotationSpeed, 1.0f)));
    }
  }
  const float follow = std::clamp(dt * SetPositionSpeed, 0.0f, 1.0f);
  transform().SetPosition(position + (target - position) * follow);
}

}  // namespace presentation
