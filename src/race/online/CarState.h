#pragma once
// The state a networked car's owner streams to its copies: seven items of the service's stream,
// in this order and with these types, with no header, count or version:
//   position (vector), rotation (quaternion), velocity (vector, m/s),
//   angular speed about the vertical (float, rad/s), steering, throttle (floats), hand brake (bool).
//
// Contract:
// - Write appends exactly the seven items.
// - Read takes the next seven items and accepts them only when every one is there, of its type
//   and finite, and the rotation has a length to normalise; otherwise it returns nothing and
//   says why. An accepted state has a unit rotation and its three inputs clamped to [-1, 1].
// - Extrapolated moves the state `lagSeconds` ahead: the rotation about the world's up axis by
//   angular speed x lag (radians, as the physics turns); the position along the velocity, and
//   with an acceleration (VelocityTrend's) position and velocity as if the car kept that
//   acceleration for the first kAccelerationHorizon seconds of the lag and then its speed.
//   The velocity then is the car's at the end of the lag, not the one it was sent with, so a
//   copy placed at the extrapolated position also moves on as the owner does.
// - VelocityTrend: the acceleration between the velocities of two states in a row, by their
//   send times.

#include "platform/net/Stream.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace race::online {

struct CarState {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 velocity{0.0f};
  float angularSpeed = 0.0f;
  float horizontal = 0.0f;
  float vertical = 0.0f;
  bool brake = false;

  static constexpr int kItemCount = 7;
  // An acceleration holds this long at most: brakes, throttle and steering change it within
  // a few tenths of a second.
  static constexpr float kAccelerationHorizon = 0.25f;

  void Write(net::Stream& stream) const;
  static std::optional<CarState> Read(net::Stream& stream, std::string* why = nullptr);

  CarState Extrapolated(float lagSeconds, const glm::vec3& acceleration = glm::vec3(0.0f)) const;
};

// How fast a copy's received velocity changes: braking, throttle, and the turn of the velocity
// in a bend or a slide (which the car's own spin does not give: sliding, the nose turns faster
// than the path).
class VelocityTrend {
 public:
  // States further apart than this (a loss burst) tell nothing about the acceleration now.
  static constexpr double kMaxGapSeconds = 0.3;
  // About 2 g, more than tyres give: a jump beyond it is a crash or a reset, not a trend.
  static constexpr float kMaxAcceleration = 20.0f;

  // Takes the velocity of a state sent at `sentSeconds` and answers the acceleration since the
  // previous state, at most kMaxAcceleration long: zero for the first state, after a gap over
  // kMaxGapSeconds, and for a state not sent after the previous one (which is then not kept).
  glm::vec3 Take(const glm::vec3& velocity, double sentSeconds);

 private:
  bool m_Has = false;
  glm::vec3 m_Velocity{0.0f};
  double m_Sent = 0.0;
};

// The rotation about the world's up axis that a body turning at `radiansPerSecond` about it
// covers in `seconds`, in the physics layer's sense of turning.
glm::quat YawTurn(float radiansPerSecond, float seconds);

}  // namespace race::online
