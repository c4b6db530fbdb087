#pragma once
// What a computer driver reads of its car and hands to it: the car's progress on the route, its
// speed, steering range and pose, its control inputs and the kit's reset.
//
// The driver talks to its car only through this, so the driving rules can be run and checked
// on any car model; KitDrivenCar (KitDrivenCar.h) is the one over the kit's CarController.

#include <glm/vec3.hpp>

namespace ai {

class DrivenCar {
 public:
  virtual ~DrivenCar() = default;

  // Metres along the route since the start, over all laps.
  virtual float ProgressDistance() const = 0;
  // Speed, metres per second.
  virtual float CurrentSpeed() const = 0;
  // The car's largest steering angle, degrees.
  virtual float MaxSteerAngle() const = 0;
  // A world point in the car's own axes (x right, y up, z forward, origin at the car).
  virtual glm::vec3 InverseTransformPoint(const glm::vec3& world) const = 0;
  virtual glm::vec3 Position() const = 0;
  // Steering -1..1, throttle -1..1 and hand brake, held until the next call.
  virtual void UpdateControls(float horizontal, float vertical, bool brake) = 0;
  // Puts the car back on the track.
  virtual void ResetPosition() = 0;
};

}  // namespace ai
