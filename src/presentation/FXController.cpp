/*
 * Lends pooled trails and sound sources to cars and takes them back through routines.
 * WheelSlipping emits smoke and gives a wheel a trail; WheelStoppedSlipping returns it by way of
 * SetFreeTrail and WaitVisibleTrail. PlayCollisionSound takes a source and starts two independent
 * routines, one that returns the source after its clip and one that ends the car's silent time.
 * The pools hold references, so objects destroyed elsewhere show up as empty and are skipped.
 */
#include "presentation/FXController.h"

#include "common/MaskExtentions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Drawing.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/TrailRenderer.h"
#include "platform/kit/CarController.h"
#include "platform/kit/Wheel.h"
#include "settings/B.h"
#include "settings/SoundSettings.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace presentation {

float CollisionVolume(float impactSpeed, float multiplier) {
  if (!(multiplier > 0.0f)) return 1.0f;
  // An impact of 20 with a multiplier of 40 gives 0.5; a ratio that is not finite falls back to
  // full volume.
  const float volume = impactSpeed / multiplier;
  return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void FXController::Awake() {
  kit::Singleton<FXController>::Awake();
  // A duplicate must stop here, or it would register itself as the kit's effects next to the
  // shared instance.
  if (IsDuplicate()) return;
  AwakeSingleton();
}

void FXController::AwakeSingleton() {
  if (TrailRef) TrailRef->gameObject().SetActive(false);
  if (AudioSourceRef) AudioSourceRef->gameObject().SetActive(false);
  *m_Registration = std::make_unique<kit::CarEffectsRegistration>(*this);
}

void FXController::OnDestroy() {
  // Ends the registration first, while this object is still whole, so the kit is not left pointing
  // at a controller being torn down.
  m_Registration->reset();
  kit::Singleton<FXController>::OnDestroy();
}

engine::ParticleSystem* FXController::GetParticles(int layer) const {
  return MaskExtentions::LayerInMask(GroundMask, layer) ? GetGroundParticles() : GetAspahaltParticles();
}

engine::TrailRenderer* FXController::GetTrail(const glm::vec3& startPosition) {
  engine::TrailRenderer* trail = nullptr;
  // Ends at the first live trail or when the queue is empty; dead references are dropped for good
  // on the way.
  while (!trail && !FreeTrails->empty()) {
    trail = FreeTrails->front().Get();  // a trail destroyed by someone else is skipped
    FreeTrails->pop_front();
  }
  if (!trail) {
    // Trails have no upper limit, unlike sound sources: whenever the queue runs dry another copy
    // is made.
    if (!TrailRef) return nullptr;
    engine::Transform* holder = TrailsHolder ? &TrailsHolder->transform() : nullptr;
    trail = world().Instantiate(*TrailRef, holder);
    if (!trail) return nullptr;
  }
  trail->transform().SetPosition(startPosition);
  trail->Clear();  // the move above must not draw a streak from where it lay
  trail->emitting = true;
  trail->SetEnabled(true);
  trail->gameObject().SetActive(true);
  return trail;
}

void FXController::SetFreeTrail(engine::TrailRenderer* trail) {
  if (!trail) return;
  StartRoutine(WaitVisibleTrail(engine::Ref<engine::TrailRenderer>(*trail)));
}

engine::Routine FXController::WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail) {
  // Keeping the world position leaves the trail on the road when it is taken off the wheel, which
  // drives on.
  trail->transform().SetParent(TrailsHolder ? &TrailsHolder->transform() : nullptr, /*worldPositionStays=*/true);
  // It lies where it was drawn: nothing more to add, only to fade, which its drawing does by
  // the points' age; switched off, it costs nothing per frame meanwhile.
  trail->emitting = false;
  trail->SetEnabled(false);
  co_await engine::WaitForSeconds(trail->time);
  // The trail may have been destroyed during the wait, so the reference is tested again before
  // use.
  if (!trail) co_return;
  trail->Clear();
  trail->gameObject().SetActive(false);
  FreeTrails->push_back(trail);
}

bool FXController::IsSilent(const kit::CarController& car) const {
  return std::any_of(InPlayingCollissionCars->begin(), InPlayingCollissionCars->end(),
                     [&](const engine::Ref<kit::CarController>& c) { return c.Get() == &car; });
}

engine::AudioSource* FXController::TakeSource() {
  // Free sources are used before the limit is looked at, so reaching MaxAudioSources only matters
  // when the queue holds no live one.
  while (!FreeAudioSources->empty()) {
    engine::AudioSource* source = FreeAudioSources->front().Get();
    FreeAudioSources->pop_front();
    if (source) return source;
  }
  if (SourceCount >= MaxAudioSources || !AudioSourceRef) {
    engine::Log::Warning("No free SoundSources");
    return nullptr;
  }
  engine::Transform* holder = SoundsHolder ? &SoundsHolder->transform() : nullptr;
  engine::AudioSource* source = world().Instantiate(*AudioSourceRef, holder);
  if (!source) return nullptr;
  source->gameObject().SetActive(true);
  // Counted only after the copy exists, so a failed Instantiate uses up no place under the limit.
  ++SourceCount;
  return source;
}

void FXController::PlayCollisionSound(kit::CarController& car, const engine::Collision& collision) {
  if (collision.contactCount <= 0 || !car.CarIsVisible()) return;
  const int layer = collision.gameObject ? collision.gameObject->layer() : 0;
  // Must come before TakeSource: a source taken and then abandoned by an early return would never
  // get back to the queue. Past the null check below, the method has no such return.
  if (IsSilent(car)) return;
  engine::AudioSource* source = TakeSource();
  if (!source) return;
  source->transform().SetPosition(collision.point);
  GameBalance::SoundSettings* sounds = GameBalance::B::SoundSettings();
  std::optional<GameBalance::AudioClip> clip;
  if (sounds) clip = sounds->GetAudioClipCollision(layer);
  // A null clip is allowed: PlaySoundRoutine then skips playing and waiting and returns the source
  // at once.
  source->clip = clip ? engine::AudioClips::Current().Find(clip->name) : nullptr;
  const float multiplier = sounds ? sounds->CollisionSoundMultiplier() : 40.0f;
  source->SetVolume(CollisionVolume(glm::length(collision.relativeVelocity), multiplier));
  StartRoutine(PlaySoundRoutine(engine::Ref<engine::AudioSource>(*source)));
  InPlayingCollissionCars->push_back(engine::Ref<kit::CarController>(car));
  StartRoutine(RemoveLayerFromPlaying(engine::Ref<kit::CarController>(car)));
}

engine::Routine FXController::PlaySoundRoutine(engine::Ref<engine::AudioSource> source) {
  if (source->clip) {
    source->Play();
    co_await engine::WaitForSeconds(source->clip->length());
  }
  // Empty if the source was destroyed while its clip played; it is then not queued again.
  if (source) FreeAudioSources->push_back(source);
}

engine::Routine FXController::RemoveLayerFromPlaying(engine::Ref<kit::CarController> car) {
  // Kept only to compare addresses after the wait and never dereferenced, since the car may be
  // gone by then.
  const kit::CarController* which = car.Get();
  co_await engine::WaitForSeconds(MinTimeBetweenSounds);
  auto& cars = *InPlayingCollissionCars;
  // Drops this car's entry, and any entry whose car is gone.
  auto first = std::find_if(cars.begin(), cars.end(),
                            [&](const engine::Ref<kit::CarController>& c) { return c.Get() == which; });
  // Erases a single entry, matching the single one PlayCollisionSound added when it started this
  // routine.
  if (first != cars.end()) cars.erase(first);
  std::erase_if(cars, [](const engine::Ref<kit::CarController>& c) { return !c; });
}

void FXController::WheelSlipping(kit::CarController& car, kit::Wheel& wheel) {
  if (!engine::Drawing::Here()) return;  // no smoke or trail that nothing would draw
  const kit::WheelState& state = wheel.State();
  // Visibility decides the smoke only; an unseen car's wheels still get their trails.
  if (car.CarIsVisible()) {
    if (engine::ParticleSystem* smoke = GetParticles(state.GroundLayer)) {
      smoke->transform().SetPosition(state.GroundPoint);
      smoke->Emit(1);
    }
  }
  // The wheel's own reference marks that it already has a trail, so repeated calls during one slip
  // do not take more from the pool. If GetTrail gives none, the next call tries again.
  if (!*wheel.Trail) {
    if (engine::TrailRenderer* trail = GetTrail(state.GroundPoint)) {
      trail->transform().SetParent(&wheel.transform(), /*worldPositionStays=*/true);
      // Overrides the position kept by the parenting, so the trail hangs at the wheel's offset and
      // moves with it.
      trail->transform().SetLocalPosition(wheel.TrailOffset);
      *wheel.Trail = trail->gameObject();
    }
  }
}

void FXController::WheelStoppedSlipping(kit::CarController& /*car*/, kit::Wheel& wheel) {
  if (!*wheel.Trail) return;
  // If the object has no TrailRenderer, SetFreeTrail ignores the null. The wheel's reference is
  // cleared either way, so its next slip can take a new trail.
  SetFreeTrail(wheel.Trail->Get()->GetComponent<engine::TrailRenderer>());
  *wheel.Trail = {};
}

}  // namespace presentation
