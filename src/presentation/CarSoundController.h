#pragma once
// CarSoundController: the engine sound of a car, its pitch following the engine's revolutions.
//
// Contract: every frame the pitch of EngineSource is EngineRPM / MaxRPM + PitchOffset (0.5 at
// rest and 1.5 at the limit with the default offset). A MaxRPM of 0 or below gives the ratio 0
// (pitch PitchOffset); the content check reports such a car. The engine's source keeps the
// pitch within its own range (-3..3).

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class AudioSource;
}
namespace kit {
class CarController;
}

namespace presentation {

class CarSoundController final : public engine::Component {
 public:
  float PitchOffset = 0.5f;
  engine::Ref<engine::AudioSource> EngineSource;
  engine::Ref<kit::CarController> CarController;

  CarSoundController() = default;
  CarSoundController(const CarSoundController&) = default;

  float MaxRPM() const;
  float EngineRPM() const;
  // EngineRPM / MaxRPM + PitchOffset, with the ratio 0 when MaxRPM is not above 0.
  float Pitch() const;

  void Awake() override;
  void Update() override;
};

// rpm / maxRpm, or 0 when maxRpm is not above 0 (or the ratio is not a number).
float RpmRatio(float rpm, float maxRpm);

}  // namespace presentation
