#pragma once
// What one wheel of a car is doing, refreshed every physics step; read by effects and sound.

#include <glm/glm.hpp>

namespace kit {

enum class WheelPosition { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };

struct WheelState {
  bool IsFront = false;
  bool IsDriven = false;
  bool Grounded = true;        // on the flat track a wheel touches the ground while enabled
  int GroundLayer = 0;         // layer of the ground surface under the wheel
  glm::vec3 GroundPoint{0.0f}; // where the tyre meets the ground, world space
  float SteerAngle = 0.0f;     // degrees, positive to the right
  float Load = 0.0f;           // newtons pressing the tyre on the ground
  // Slip ratio: 0 rolling freely, positive spinning faster than the road, -1 locked.
  float ForwardSlip = 0.0f;
  // Sine of the slip angle, signed: 0 rolling straight, 1 sliding fully sideways.
  float SidewaysSlip = 0.0f;
  float SlipAngle = 0.0f;      // degrees between where the wheel points and where it goes
  float AngularVelocity = 0.0f;  // rad/s of the wheel about its axle, positive rolling forward
  bool Sliding = false;        // the tyre has lost grip (spinning, locked or past its peak)
  glm::vec2 Force{0.0f};       // last force from the road, wheel frame (x right, y forward), N
  // Friction stiffness factors: 1 normally, the regime's hand-brake factors on hand-braked
  // wheels while the hand brake is on.
  float ForwardStiffness = 1.0f;
  float SidewaysStiffness = 1.0f;

  // One figure for effect thresholds: how far the tyre is from rolling cleanly.
  float CombinedSlip() const { return glm::length(glm::vec2(ForwardSlip, SidewaysSlip)); }
};

}  // namespace kit
