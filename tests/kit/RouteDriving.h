#pragma once
// The two halves of a simple line-following driver, shared by the kit's lap tests and the
// online fidelity bench (which differ in how hard they push into the bends): where to steer,
// and how fast the bends ahead allow.

#include "platform/engine/Transform.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kittest {

// Steering toward a point on the route 6 m and half a second ahead of the car at progress.
inline float SteerAlongRoute(const kit::CarController& car, float progress) {
  const auto& route = kit::PositioningSystem::PositioningAndAiPath();
  const engine::Transform& t = car.transform();
  const float speed = car.CurrentSpeed();
  const glm::vec3 aim = route.GetRoutePoint(progress + 6.0f + 0.5f * speed).position - t.position();
  const float angle = std::atan2(glm::dot(aim, t.right()), glm::dot(aim, t.forward())) * 57.29578f;
  return std::clamp(angle / car.CarConfig.MaxSteerAngle, -1.0f, 1.0f);
}

// The speed (m/s) the bends within braking reach of progress allow, at most 45.
inline float SafeSpeedAhead(float progress, float speed) {
  const auto& route = kit::PositioningSystem::PositioningAndAiPath();
  float safe = 45.0f;
  const float horizon = 20.0f + speed * speed / 12.0f;
  for (float d = 0.0f; d < horizon; d += 4.0f) {
    const auto a = route.GetRoutePoint(progress + d), b = route.GetRoutePoint(progress + d + 8.0f);
    const float turn = std::acos(std::clamp(glm::dot(a.direction, b.direction), -1.0f, 1.0f));
    if (turn > 1e-3f) safe = std::min(safe, std::sqrt(6.0f * 8.0f / turn + 12.0f * d));
  }
  return safe;
}

}  // namespace kittest
