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
// - Extrapolated moves the state `lagSeconds` ahead: the position along the velocity and the
//   rotation about the world's up axis by angular speed x lag (radians, as the physics turns).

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

  void Write(net::Stream& stream) const;
  static std::optional<CarState> Read(net::Stream& stream, std::string* why = nullptr);

  CarState Extrapolated(float lagSeconds) const;
};

// The rotation about the world's up axis that a body turning at `radiansPerSecond` about it
// covers in `seconds`, in the physics layer's sense of turning.
glm::quat YawTurn(float radiansPerSecond, float seconds);

}  // namespace race::online
