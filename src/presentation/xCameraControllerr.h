#pragma once
// The winner camera: a second chase rig that follows the first-placed car of the race's
// results (RaceEndGameStatisticsUI::Thecarr) once a results screen has named it. Like the chase
// camera its root trails a point one second ahead of the car and its holder turns toward the
// way the rig moves; unlike it, it sets itself up once before its first frame without waiting
// for a car, and it always turns, during the frame's updates.
//
// Contract:
// - Before the first frame: the rig goes to TargetPoint; with a car the holder takes the car's
//   rotation; SqrMinDistance = 2 x MinDistanceForRotation (twice, not squared); with
//   EnableRotation, a squared flat distance to TargetPoint of at least SqrMinDistance turns the
//   holder at once (only when SqrMinDistance <= 0, the distance being 0 then).
// - Every frame (Update), whatever EnableRotation says: when the flat squared distance from the
//   rig to TargetPoint is at least SqrMinDistance the holder turns toward it by a normalised
//   blend with factor min(dt x SetRotationSpeed, 1); then the rig moves toward TargetPoint by
//   min(dt x SetPositionSpeed, 1) (clamped as the chase camera is, so a long frame never
//   overshoots).
// - TargetPoint: the car's position plus its velocity, computed at most once per frame; with
//   no car the rig's own position. A winner whose car is gone counts as none.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace kit {
class CarController;
}

namespace presentation {

class xCameraControllerr : public engine::Component {
 public:
  xCameraControllerr() = default;
  xCameraControllerr(const xCameraControllerr&) = default;

  engine::Ref<engine::GameObject> CameraHolder;
  float SetPositionSpeed = 1.0f;
  bool EnableRotation = false;
  float MinDistanceForRotation = 0.1f;
  float SetRotationSpeed = 1.0f;
  float SqrMinDistance = 0.0f;
  std::int64_t CurrentFrame = -1;  // no frame cached yet

  static kit::CarController* thecar();
  glm::vec3 TargetPoint();

  void Start() override;
  void Update() override;

 private:
  glm::vec3 m_TargetPoint{0.0f};
};

}  // namespace presentation
