#pragma once
// engine::Camera: a view into the scene from its object's transform, looking along the
// object's forward (+z) with its up (+y).
//
// Contract:
// - main() is the scene's main camera: the first live, enabled camera (in creation order) on
//   an object tagged kMainCameraTag, else the first live, enabled camera, else nullptr.
// - fieldOfView is the vertical angle in degrees; the clip planes are in metres (near > 0,
//   far > near; bad values are clamped when the matrices are made). A front end clears to
//   backgroundColor, then draws what lies between the planes.
// - ViewMatrix and ProjectionMatrix(aspect) are the matrices a front end draws with (OpenGL
//   conventions: the view looks down -z, clip depth -1..1; the camera's right, transform().right(),
//   is the screen's right, so a mesh wound counter-clockwise seen from its front shows clockwise
//   on the screen); WorldToViewport maps a world point
//   to 0..1 across and up the screen (z: distance in front, negative when behind), so tests can
//   say where the camera sees something without a window.

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class World;

class Camera : public Component {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  Camera() = default;
  Camera(const Camera&) = default;

  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

  static Camera* main();
  static Camera* MainOf(const World& world);

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  glm::vec3 WorldToViewport(const glm::vec3& world, float aspect) const;
};

}  // namespace engine
