#pragma once
// A wheel configuration kept in regime assets (front and rear axle). The game reads none of
// it; it stays so that assets keep their fields.

#include <glm/vec3.hpp>

namespace GameBalance {

struct WheelColliderConfig {
  bool IsFoldout = false;  // editor display state only
  bool IsFullConfig = false;
  float Mass = 0;
  float Radius = 0;
  float WheelDampingRate = 0;
  float SuspensionDistance = 0;
  float ForceAppPointDistance = 0;
  glm::vec3 Center{0, 0, 0};
  float Spring = 0;
  float Damper = 0;
  float TargetPoint = 0;
  float ForwardFriction = 0;
  float SidewaysFriction = 0;
};

}  // namespace GameBalance
