#pragma once
// What the cars tell the race scene's effects: slipping wheels (smoke, skid trails) and
// collisions (sounds). The kit sits below the game's effects, so it declares here what it
// calls; the effects controller implements it and registers itself in the current game
// context for its lifetime (CarEffectsRegistration). With none registered, nothing is shown,
// and the first car that has something to show logs so once per game (NoteNoCarEffects).
//
// Calls, all on the main thread:
// - WheelSlipping: every frame, and once during a reset of the car, for each wheel that is
//   grounded and slipping above its threshold for particles (Wheel::SlipThresholdForParticles).
// - WheelStoppedSlipping: once, in the first frame a wheel that was slipping no longer is (or
//   when the wheel goes away), so a trail it holds can be given back.
// - PlayCollisionSound: for every collision the car's body enters, through the car's
//   CollisionAction, which the car subscribes to before its first frame.

#include "platform/engine/ContextRegistration.h"

namespace engine {
struct Collision;
}

namespace kit {

class CarController;
class Wheel;

class ICarEffects {
 public:
  virtual ~ICarEffects() = default;
  virtual void WheelSlipping(CarController& car, Wheel& wheel) = 0;
  virtual void WheelStoppedSlipping(CarController& car, Wheel& wheel) = 0;
  virtual void PlayCollisionSound(CarController& car, const engine::Collision& collision) = 0;
};

// The effects registered in the current context, or nullptr.
inline ICarEffects* CurrentCarEffects() { return engine::Registered<ICarEffects>(); }

// Logs, once per game context, that a car had effects to show and the scene has no effects
// controller.
void NoteNoCarEffects();

// Registers effects in the current context for their lifetime (see ContextRegistration.h).
using CarEffectsRegistration = engine::ContextRegistration<ICarEffects>;

}  // namespace kit
