/*
 * Moves the camera on a circle round the stand and eases distance, height and look-down towards
 * the chosen viewpoint. Start takes the viewpoint at once; from then on LateUpdate advances the
 * angle and Place does the easing and positioning.
 */
#include "ui/CameraInMainMenu.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace ui {

void CameraInMainMenu::Start() {
  m_Distance = m_CarSelect ? CarSelectDistance : DefaultDistance;
  m_Height = m_CarSelect ? CarSelectHeight : DefaultHeight;
  m_Drop = m_CarSelect ? CarSelectLookDrop : 0.0f;
  Place(1.0f);
}

void CameraInMainMenu::LateUpdate() {
  const float dt = engine::Time::unscaledDeltaTime();
  Angle = std::fmod(Angle + RotateSpeed * dt, 360.0f);
  // With MoveSpeed 3, a 0.02 s frame covers 0.06 of the remaining way. The clamp stops a frame
  // longer than a third of a second from overshooting.
  Place(std::clamp(dt * MoveSpeed, 0.0f, 1.0f));
}

void CameraInMainMenu::Place(float blend) {
  const float distance = m_CarSelect ? CarSelectDistance : DefaultDistance;
  const float height = m_CarSelect ? CarSelectHeight : DefaultHeight;
  m_Distance += (distance - m_Distance) * blend;
  m_Height += (height - m_Height) * blend;
  m_Drop += ((m_CarSelect ? CarSelectLookDrop : 0.0f) - m_Drop) * blend;
  const float radians = Angle * 3.14159265f / 180.0f;
  const glm::vec3 offset{std::sin(radians) * m_Distance, m_Height, std::cos(radians) * m_Distance};
  transform().SetPosition(StandCenter + offset);
  transform().LookAt(StandCenter - glm::vec3{0.0f, m_Drop, 0.0f});
}

}  // namespace ui
