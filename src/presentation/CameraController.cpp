/*
 * Moves the camera rig toward a point ahead of its target and can turn the holder the same way.
 * Start launches FollowUp, which places the rig once a target exists; LateUpdate then does the
 * per-frame following. Both go through TargetPoint, so they share one cached point per frame.
 */
#include "presentation/CameraController.h"

#include "platform/engine/CameraShaker.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Rotation.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Drawing.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace presentation {

std::optional<CameraController::Target> CameraController::TargetCar() const {
  return m_Source ? m_Source() : PlayerCarTarget();
}

glm::vec3 CameraController::TargetPoint() {
  const std::int64_t frame = engine::Time::frameCount();
  if (CurrentFrame == frame) return m_Run->targetPoint;
  const std::optional<Target> car = TargetCar();
  // CurrentFrame stays untouched here, so a car that appears later in the same frame is still
  // picked up.
  if (!car) return transform().position();
  m_Run->targetPoint = car->velocity + car->position;
  CurrentFrame = frame;
  return m_Run->targetPoint;
}

glm::quat CameraController::FlatLookRotation(const glm::vec3& direction) {
  const glm::vec3 flat(direction.x, 0.0f, direction.z);
  // The negated test also catches NaN, which a plain <= 0 would let through to atan2.
  if (!(glm::dot(flat, flat) > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Yaw about +y: 0 faces +z, 90 degrees faces +x.
  const float yaw = std::atan2(flat.x, flat.z);
  return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::quat CameraController::ShortNlerp(const glm::quat& a, const glm::quat& b, float t) {
  return engine::NlerpShortWay(a, b, t);
}

void CameraController::Start() { StartRoutine(FollowUp()); }

engine::Routine CameraController::FollowUp() {
  while (!TargetCar()) co_await engine::NextFrame();
  const Target car = *TargetCar();
  transform().SetPosition(TargetPoint());
  if (CameraHolder) CameraHolder->transform().SetRotation(car.rotation);
  SqrMinDistance = 2.0f * MinDistanceForRotation;
}

void CameraController::LateUpdate() {
  if (!engine::Drawing::Here()) return;  // nobody looks through it
  const float dt = engine::Time::deltaTime();
  const glm::vec3 target = TargetPoint();
  const glm::vec3 position = transform().position();
  if (EnableRotation && CameraHolder) {
    const glm::vec3 r(position.x, 0.0f, position.z);
    const glm::vec3 t(target.x, 0.0f, target.z);
    const glm::vec3 along = t - r;
    // With MinDistanceForRotation at 0.1 the threshold is 0.2, so turning needs a flat gap of
    // about 0.45.
    if (glm::dot(along, along) >= SqrMinDistance) {
      engine::Transform& holder = CameraHolder->transform();
      const float factor = std::min(dt * SetRotationSpeed, 1.0f);
      holder.SetRotation(ShortNlerp(holder.rotation(), FlatLookRotation(along), factor));
    }
  }
  // At speed 1 and dt 0.02 the rig closes 2% of the gap.
  const float follow = std::clamp(dt * SetPositionSpeed, 0.0f, 1.0f);
  transform().SetPosition(position + (target - position) * follow);

  if (CameraHolder) {
    engine::Transform& holder = CameraHolder->transform();
    // Stored once and reused: adding the shake to the current local position instead would pile up
    // frame after frame.
    if (!m_Run->holderOffset) m_Run->holderOffset = holder.localPosition();
    holder.SetLocalPosition(*m_Run->holderOffset + engine::CameraShaker::Instance().Current().position);
  }
}

}  // namespace presentation
