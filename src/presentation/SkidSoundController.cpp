/*
 * Fades two skid sounds, one for asphalt and one for off-road ground, by how many wheels slip on
 * each. Update counts the wheels and finds the strongest slip; Follow moves each source toward its
 * target and starts or stops it.
 */
#include "presentation/SkidSoundController.h"

#include "common/MaskExtentions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/kit/CarController.h"
#include "platform/kit/Wheel.h"

#include <algorithm>

namespace presentation {

void SkidSoundController::Awake() {
  if (!Car) Car = GetComponent<kit::CarController>();
}

void SkidSoundController::Follow(engine::AudioSource* source, float target, float pitch, float dt) {
  if (!source) return;
  // A stopped source fades in from 0, not from the volume it last had. Step and target both scale
  // with MaxVolume, so a full fade takes 1 / FadePerSecond seconds at any MaxVolume.
  const float volume = engine::Mathf::MoveTowards(source->isPlaying() ? source->volume() : 0.0f, target * MaxVolume,
                                           FadePerSecond * MaxVolume * dt);
  source->SetVolume(volume);
  source->SetPitch(pitch);
  if (volume > 0.001f && !source->isPlaying()) source->Play();
  else if (volume <= 0.001f && source->isPlaying()) source->Stop();
}

void SkidSoundController::Update() {
  kit::CarController* car = Car.Get();
  if (!car) return;
  int onRoad = 0, onGround = 0;
  float slip = 0.0f;
  for (auto position : {kit::WheelPosition::FrontLeft, kit::WheelPosition::FrontRight, kit::WheelPosition::RearLeft,
                        kit::WheelPosition::RearRight}) {
    const kit::Wheel* wheel = car->GetWheel(position);
    if (!wheel || !wheel->IsSlipping()) continue;
    const kit::WheelState& state = wheel->State();
    if (MaskExtentions::LayerInMask(GroundMask, state.GroundLayer)) ++onGround;
    else ++onRoad;
    slip = std::max(slip, state.CombinedSlip());
  }
  engine::AudioSource* asphalt = AsphaltSource.Get();
  engine::AudioSource* ground = GroundSource.Get();
  // A source still playing keeps the update going after the last slip, so it can fade out and
  // stop.
  const bool sounding = (asphalt && asphalt->isPlaying()) || (ground && ground->isPlaying());
  if (onRoad + onGround == 0 && !sounding) return;  // gripping and silent: nothing to follow
  const float dt = world().time().deltaTime();
  // One slipping wheel gives half volume, two or more give full. A slip of 0.4 gives pitch 1.0,
  // and 1 or more gives 1.15.
  Follow(asphalt, std::min(1.0f, static_cast<float>(onRoad) / 2.0f), 0.9f + 0.25f * std::min(slip, 1.0f), dt);
  Follow(ground, std::min(1.0f, static_cast<float>(onGround) / 2.0f), 1.0f, dt);
}

}  // namespace presentation
