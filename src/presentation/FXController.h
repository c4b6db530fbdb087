#pragma once
// FXController: the one effects controller of a race scene. It serves the kit's cars with
// smoke for slipping wheels (one particle system for asphalt, one for off-road ground), skid
// trails that slipping wheels draw and that fade once the wheel grips again, and collision
// sounds at the contact point with a volume that follows the impact speed.
//
// Contract:
// - The first instance in a game is the shared one (kit::Singleton); later ones destroy
//   themselves. While it lives it is the kit's effects (kit::ICarEffects, registered in the
//   game context), and Instance() reads empty once it is destroyed.
// - Trails and sound sources are copies of inactive templates (TrailRef, AudioSourceRef),
//   recycled first in, first out through FreeTrails and FreeAudioSources. The controller never
//   destroys one; a trail handed out belongs to its wheel until given back by SetFreeTrail,
//   then fades where it lies for its lifetime, is cleared and goes to the back of the queue.
// - At most MaxAudioSources sound sources are ever made; a collision finding none free is
//   dropped with the warning "No free SoundSources" and does not silence its car.
// - A car that sounded stays silent for collisions for MinTimeBetweenSounds seconds
//   (InPlayingCollissionCars), also when the struck layer has no clip (the source then goes
//   straight back to the pool).
// - A collision without contact points, or of a car no camera sees, plays nothing and starts
//   no silent time.
// - Volume = clamp(|relative velocity| / CollisionSoundMultiplier, 0, 1); a multiplier of 0 or
//   less gives full volume (the neutral factor), and the content check reports it.
// - Routines run on the controller; when it is destroyed they stop and nothing is returned.

#include "platform/engine/LayerMask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Fresh.h"
#include "platform/kit/CarEffects.h"
#include "platform/kit/Singleton.h"

#include <glm/vec3.hpp>

#include <deque>
#include <memory>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class ParticleSystem;
class TrailRenderer;
struct Collision;
}  // namespace engine

namespace kit {
class CarController;
}

namespace presentation {

class FXController final : public kit::Singleton<FXController>, public kit::ICarEffects {
 public:
  // Scene data.
  engine::Ref<engine::ParticleSystem> AsphaltSmokeParticles;
  engine::Ref<engine::ParticleSystem> GroundSmokeParticles;
  engine::LayerMask GroundMask;
  engine::Ref<engine::TrailRenderer> TrailRef;
  engine::Ref<engine::GameObject> TrailsHolder;
  engine::Ref<engine::AudioSource> AudioSourceRef;
  engine::Ref<engine::GameObject> SoundsHolder;
  int MaxAudioSources = 10;
  float MinTimeBetweenSounds = 1.0f;

  // Pools and state.
  engine::Fresh<std::deque<engine::Ref<engine::TrailRenderer>>> FreeTrails;
  engine::Fresh<std::vector<engine::Ref<kit::CarController>>> InPlayingCollissionCars;
  engine::Fresh<std::deque<engine::Ref<engine::AudioSource>>> FreeAudioSources;
  int SourceCount = 0;

  FXController() = default;
  FXController(const FXController&) = default;

  void Awake() override;
  void OnDestroy() override;
  void AwakeSingleton();

  engine::ParticleSystem* GetAspahaltParticles() const { return AsphaltSmokeParticles.Get(); }
  engine::ParticleSystem* GetGroundParticles() const { return GroundSmokeParticles.Get(); }
  engine::ParticleSystem* GetParticles(int layer) const;
  engine::TrailRenderer* GetTrail(const glm::vec3& startPosition);
  void SetFreeTrail(engine::TrailRenderer* trail);
  void PlayCollisionSound(kit::CarController& car, const engine::Collision& collision) override;

  bool IsSilent(const kit::CarController& car) const;

  // kit::ICarEffects: the wheels' side of smoke and trails.
  void WheelSlipping(kit::CarController& car, kit::Wheel& wheel) override;
  void WheelStoppedSlipping(kit::CarController& car, kit::Wheel& wheel) override;

 private:
  engine::AudioSource* TakeSource();
  engine::Routine WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail);
  engine::Routine PlaySoundRoutine(engine::Ref<engine::AudioSource> source);
  engine::Routine RemoveLayerFromPlaying(engine::Ref<kit::CarController> car);

  engine::Fresh<std::unique_ptr<kit::CarEffectsRegistration>> m_Registration;
};

// clamp(impact / multiplier, 0, 1), or 1 when the multiplier is not above 0.
float CollisionVolume(float impactSpeed, float multiplier);

}  // namespace presentation
