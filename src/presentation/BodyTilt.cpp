/*
 * Turns a car's speed and drift angle into a roll for its visible body. Update reads both from the
 * car and stores RollFor's result in Angle before turning Body, so Angle stays current even when
 * no Body is set.
 */
#include "presentation/BodyTilt.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CarController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace presentation {

float WrapRearAngle(float a) {
  // For a = 170 this gives 530 mod 360 = 170, so the result is -10.
  float w = std::fmod(a + 360.0f, 360.0f);  // a + 180 shifted by 180, in (-360, 360)
  if (w < 0.0f) w += 360.0f;                // [0, 360)
  return w - 180.0f;                        // [-180, 180)
}

void BodyTilt::Awake() {
  if (!Car) Car = GetComponent<kit::CarController>();
}

float BodyTilt::RollFor(float v, float a) const {
  float raw = 0.0f;
  if (v >= 1.0f && std::isfinite(a)) {
    if (-90.0f < a && a < 90.0f) raw = -(a * AngleVelocityMultiplier);
    else raw = WrapRearAngle(a) * RearAngleVelocityMultiplier;
  }
  const float factor = MaxTiltOnSpeed > 0.0f ? std::clamp(v * 3.6f / MaxTiltOnSpeed, 0.0f, 1.0f) : 1.0f;
  const float limit = std::abs(MaxAngle);
  const float roll = raw * factor;
  // std::clamp would let NaN through, so this test must come before it.
  if (!std::isfinite(roll)) return 0.0f;
  return std::clamp(roll, -limit, limit);
}

void BodyTilt::Update() {
  kit::CarController* car = Car.Get();
  if (!car) return;
  Angle = RollFor(car->CurrentSpeed(), car->VelocityAngle());
  if (engine::GameObject* body = Body.Get())
    body->transform().SetLocalRotation(glm::angleAxis(glm::radians(Angle), glm::vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace presentation
