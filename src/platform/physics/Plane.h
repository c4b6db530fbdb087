#pragma once
// The flat track seen from two sides: the game's 3D world (y up, cars on y = 0) and the
// physics plane Box2D works in.
//
// Mapping: world x/z are plane x/y. Because that swaps the handedness, a positive yaw (a turn
// from +z toward +x, as seen from above) is a negative Box2D angle: body angle = -yaw, and a
// positive angular velocity about world y is a negative Box2D angular velocity.
// Angles here are radians unless a name says degrees.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace physics {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline glm::vec2 ToPlane(const glm::vec3& world) { return {world.x, world.z}; }
inline glm::vec3 ToWorld(const glm::vec2& plane, float y = 0.0f) { return {plane.x, y, plane.y}; }

// Yaw (radians about world up) of a rotation: the heading of its forward axis (0, 0, 1).
inline float YawOf(const glm::quat& rotation) {
  const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  if (forward.x == 0.0f && forward.z == 0.0f) return 0.0f;
  return std::atan2(forward.x, forward.z);
}

inline glm::quat YawRotation(float yaw) { return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)); }

inline float BodyAngleFromYaw(float yaw) { return -yaw; }
inline float YawFromBodyAngle(float angle) { return -angle; }

// Forward (0, 0, 1) and right (1, 0, 0) of a body with this Box2D angle, in plane coordinates.
inline glm::vec2 ForwardOfAngle(float angle) { return {-std::sin(angle), std::cos(angle)}; }
inline glm::vec2 RightOfAngle(float angle) { return {std::cos(angle), std::sin(angle)}; }

// Wraps an angle in degrees into [-180, 180).
inline float WrapDegrees(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees - 180.0f;
}

}  // namespace physics
