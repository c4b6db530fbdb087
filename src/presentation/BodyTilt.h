#pragma once
// BodyTilt: rolls a car's visible body sideways by its drift angle and speed, so a sliding car
// leans out of the turn.
//
// Contract (every frame, from the car on the same object):
// - v = Car.CurrentSpeed (m/s), a = Car.VelocityAngle (degrees). Below 1 m/s, or with an angle
//   that is not a finite number, the raw roll is 0. Moving forward (-90 < a < 90) it is
//   -(a × AngleVelocityMultiplier); moving backward relative to the nose it is
//   w × RearAngleVelocityMultiplier with w = a + 180 wrapped into [-180, 180).
// - The speed factor is clamp(v × 3.6 / MaxTiltOnSpeed, 0, 1); with MaxTiltOnSpeed at 0 or
//   below it is 1 (the content check reports such a value).
// - Angle = clamp(raw × factor, -|MaxAngle|, |MaxAngle|); Body's local rotation becomes a roll
//   of Angle degrees about the forward axis, replacing any other local rotation.
// - The race scene adds it to race cars only, so a car outside a race never leans.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kit {
class CarController;
}

namespace presentation {

class BodyTilt final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Body;
  float MaxAngle = 10.0f;
  float AngleVelocityMultiplier = 0.2f;
  float RearAngleVelocityMultiplier = 0.4f;
  float MaxTiltOnSpeed = 60.0f;  // km/h
  engine::Ref<kit::CarController> Car;
  float Angle = 0.0f;

  BodyTilt() = default;
  BodyTilt(const BodyTilt&) = default;

  void Awake() override;
  void Update() override;

  // The roll for a speed (m/s) and drift angle (degrees) with this component's tuning.
  float RollFor(float speed, float velocityAngle) const;
};

// a + 180 wrapped into [-180, 180), with fmod (so an infinite angle cannot loop for ever; it
// gives NaN, which the roll treats as 0).
float WrapRearAngle(float a);

}  // namespace presentation
