#pragma once
// The car presentation of a race scene: the effects controller with its smoke systems, skid
// trail and sound templates (BuildCarEffects), and the dresser that gives every car of the race,
// as it appears, its body tilt, engine sound and blob shadow (RaceCarDresser).
//
// Contract:
// - BuildCarEffects makes one "FX Controller" object: asphalt smoke (grey) and ground smoke
//   (dust) particle systems, the trail and collision-sound templates (kept inactive) with their
//   holders, GroundMask from the layer settings' braking ground, and a RaceCarDresser. When the
//   sound library has no folder yet it is pointed at the content's sounds.
// - In a game context nothing draws (engine::Drawing) the dresser dresses no car.
// - RaceCarDresser, every tenth frame (the first at once), dresses every car that has no BodyTilt yet: BodyTilt on the car
//   rolling its "Body" child (with "Details" under it), a looping engine source "Engine" with a
//   CarSoundController, two looping skid sources (the sound settings' AsphaltSlip and
//   GroundSlip) with a SkidSoundController, and a "Shadow" child with a ShadowProjector the car's size, a
//   ProjectorStabilizationTransform and a HideObjectIfShadowsEnabled. The tuning comes from the
//   car preset whose template name is the car object's name (defaults otherwise).

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace kit {
class CarController;
}

namespace scenes {

class RaceCarDresser final : public engine::Component {
 public:
  static constexpr const char* kEngineClip = "Engine";
  static constexpr const char* kShadowName = "Shadow";

  void Update() override;
  static void Dress(kit::CarController& car);

 private:
  static constexpr int kFramesBetweenLooks = 10;
  int m_FramesToLook = 0;
  engine::Fresh<std::vector<engine::Ref<kit::CarController>>> m_Dressed;  // cars seen already
};

engine::GameObject& BuildCarEffects(engine::World& world);

}  // namespace scenes
