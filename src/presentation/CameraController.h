#pragma once
// The chase camera rig of a race scene. Its root follows a point one second ahead of the
// player's car (the car's position plus its velocity), and it can turn its camera holder (a
// child carrying the camera at an offset set in the scene) toward the way the rig is moving.
//
// Contract:
// - A routine started before the first frame waits for the player's car; on the first frame
//   that finds it, the rig jumps to TargetPoint, the holder takes the car's rotation and
//   SqrMinDistance becomes 2 x MinDistanceForRotation (twice the value, not its square).
// - After every frame's updates: when EnableRotation is set and the flat squared distance from
//   the rig to TargetPoint is at least SqrMinDistance, the holder turns toward TargetPoint
//   (about the vertical only) by a normalised blend with factor min(dt x SetRotationSpeed, 1),
//   the short way round. Then the rig moves toward TargetPoint by the factor
//   min(dt x SetPositionSpeed, 1): a long frame closes the gap but never overshoots.
// - TargetPoint is computed at most once per frame (the cache starts invalid); with no player
//   car it is the rig's own position. A zero look direction gives the identity rotation.
// - The shared camera shaker's position offset is added to the holder's scene offset.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/FreshBase.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>

namespace presentation {

// What the rig learns as it follows; a copy (Instantiate) starts from these values and waits
// for the car again.
struct CameraFollowState {
  float SqrMinDistance = 0.0f;
  std::int64_t CurrentFrame = -1;  // no frame cached yet
};

class CameraController : public engine::Component, public engine::FreshBase<CameraFollowState> {
 public:
  // What the rig follows: the car's pose and its velocity (m/s).
  struct Target {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};
  };
  // Where the target comes from; by default the race's player car.
  using TargetSource = std::function<std::optional<Target>()>;

  engine::Ref<engine::GameObject> CameraHolder;
  float SetPositionSpeed = 1.0f;
  bool EnableRotation = false;
  float MinDistanceForRotation = 0.1f;
  float SetRotationSpeed = 1.0f;

  // The player's car, or none.
  std::optional<Target> TargetCar() const;
  glm::vec3 TargetPoint();

  void SetTargetSource(TargetSource source) { m_Source = std::move(source); }

  void Start() override;
  void LateUpdate() override;

  // A pure turn about the vertical that looks along `direction` (identity for a zero vector).
  static glm::quat FlatLookRotation(const glm::vec3& direction);
  // Normalised blend from a to b by t, the short way round.
  static glm::quat ShortNlerp(const glm::quat& a, const glm::quat& b, float t);

 private:
  engine::Routine FollowUp();

  struct Run {
    glm::vec3 targetPoint{0.0f};
    std::optional<glm::vec3> holderOffset;  // the holder's scene offset, before any shake
  };

  TargetSource m_Source;
  engine::Fresh<Run> m_Run;
};

// The player's car as a camera target, or none (no race, or no player car).
std::optional<CameraController::Target> PlayerCarTarget();

}  // namespace presentation
