#include "platform/engine/render/Camera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

Camera* Camera::main() { return MainOf(World::Current()); }

Camera* Camera::MainOf(const World& world) {
  Camera* first = nullptr;
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->CompareTag(kMainCameraTag)) return c;
    if (!first) first = c;
  }
  return first;
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  const glm::vec3 eye = t.position();
  // The engine's objects have +x on their right while looking along +z with +y up; OpenGL's
  // view has +x on the right while looking along -z. lookAt would put the object's left on the
  // screen's right, so the view's x is mirrored.
  const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
  return mirror * glm::lookAt(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  const float nearPlane = std::max(nearClipPlane, 0.01f);
  const float farPlane = std::max(farClipPlane, nearPlane + 0.01f);
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  return glm::perspective(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

glm::vec3 Camera::WorldToViewport(const glm::vec3& world, float aspect) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix(aspect) * view;
  if (clip.w == 0.0f) return {0.5f, 0.5f, 0.0f};
  return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, -view.z};
}

}  // namespace engine
