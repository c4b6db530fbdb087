/*
 * Sets the engine sound's pitch each frame from the car's revolutions. Without a car both readings
 * are 0, which leaves PitchOffset alone.
 */
#include "presentation/CarSoundController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/kit/CarController.h"

#include <cmath>

namespace presentation {

float RpmRatio(float rpm, float maxRpm) {
  // Written as a negation so that a NaN maxRpm also gives 0.
  if (!(maxRpm > 0.0f)) return 0.0f;
  const float ratio = rpm / maxRpm;
  return std::isfinite(ratio) ? ratio : 0.0f;
}

void CarSoundController::Awake() {
  if (!CarController) CarController = GetComponent<kit::CarController>();
}

float CarSoundController::MaxRPM() const { return CarController ? CarController->CarConfig.MaxRPM : 0.0f; }

float CarSoundController::EngineRPM() const { return CarController ? CarController->EngineRPM() : 0.0f; }

// With 3500 of 7000 rpm and an offset of 0.5 the pitch is 1.0.
float CarSoundController::Pitch() const { return RpmRatio(EngineRPM(), MaxRPM()) + PitchOffset; }

void CarSoundController::Update() {
  if (engine::AudioSource* source = EngineSource.Get()) source->SetPitch(Pitch());
}

}  // namespace presentation
