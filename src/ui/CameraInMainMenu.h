#pragma once
// CameraInMainMenu: the main-menu camera. It circles the car stand slowly (real time, so the
// menus turn while the game is paused) from one of two viewpoints: the default one, wide and
// high, and the car-stand one, close to the car, chosen by SetCarSelectMenu. A change of
// viewpoint glides over (MoveSpeed per second, a fraction of the way).

#include <glm/vec3.hpp>

#include "platform/engine/Component.h"

namespace ui {

class CameraInMainMenu : public engine::Component {
 public:
  glm::vec3 StandCenter{0.0f, 0.6f, 0.0f};
  float DefaultDistance = 9.0f;
  float DefaultHeight = 3.2f;
  float CarSelectDistance = 7.2f;
  float CarSelectHeight = 2.4f;
  // How far below the stand's centre the car-stand view looks, so the car sits above the
  // window's bottom panels.
  float CarSelectLookDrop = 1.1f;
  float RotateSpeed = 12.0f;  // degrees a second
  float MoveSpeed = 3.0f;
  float Angle = 35.0f;  // degrees round the stand

  void SetCarSelectMenu(bool carSelect) { m_CarSelect = carSelect; }
  bool InCarSelectMenu() const { return m_CarSelect; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Place(float blend);
  float m_Distance = 0.0f;
  float m_Height = 0.0f;
  float m_Drop = 0.0f;
  bool m_CarSelect = false;
};

}  // namespace ui
