#pragma once
// SkidSoundController: the tyre noise of a sliding car: a squeal while its wheels slip on the
// road, a crunch while they slip on loose ground (the sound settings' AsphaltSlip and
// GroundSlip clips, each on its own looping source).
//
// Contract, every frame: each source's loudness moves toward the share of the car's wheels
// slipping on its kind of ground (two wheels or more: full) (GroundMask: the layers that count as loose ground), by at most
// FadePerSecond, times MaxVolume; a source plays while it is louder than nothing and stops
// when it fades out, so a car that grips holds no voice. The squeal's pitch rises a little with
// how hard the wheels slip.

#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Ref.h"

namespace engine {
class AudioSource;
}
namespace kit {
class CarController;
}

namespace presentation {

class SkidSoundController final : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> AsphaltSource;
  engine::Ref<engine::AudioSource> GroundSource;
  engine::Ref<kit::CarController> Car;
  engine::LayerMask GroundMask;
  float MaxVolume = 0.6f;
  float FadePerSecond = 4.0f;

  SkidSoundController() = default;
  SkidSoundController(const SkidSoundController&) = default;

  void Awake() override;
  void Update() override;

 private:
  void Follow(engine::AudioSource* source, float target, float pitch, float dt);
};

}  // namespace presentation
