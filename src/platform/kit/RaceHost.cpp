/*
 * Answers race-wide questions for the kit by forwarding to the host registered in the current game
 * context. The host is looked up afresh on each call, so callers need not keep a pointer to it or
 * check that one exists.
 */
#include "platform/kit/RaceHost.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"

#include <cmath>
#include <limits>

namespace kit {
namespace race {

bool IsStarted() {
  const RaceHost* host = CurrentRaceHost();
  return host && host->RaceIsStarted();
}

bool IsEnded() {
  const RaceHost* host = CurrentRaceHost();
  return host && host->RaceIsEnded();
}

CarController* PlayerCar() {
  const RaceHost* host = CurrentRaceHost();
  return host ? host->PlayerCar() : nullptr;
}

bool IsMultiplayer() {
  const RaceHost* host = CurrentRaceHost();
  return host && host->IsMultiplayer();
}

BaseRaceEntity* Entity() {
  const RaceHost* host = CurrentRaceHost();
  return host ? host->RaceEntity() : nullptr;
}

void LeaveRace() {
  if (RaceHost* host = CurrentRaceHost()) host->LeaveRace();
}

bool InPause() {
  // Asks the engine's world instead of the host, and only looks it up: without a context or world
  // the game counts as running.
  engine::GameContext* context = engine::GameContext::Current();
  const engine::World* world = context ? context->Find<engine::World>() : nullptr;
  return world && std::abs(world->time().timeScale()) <= std::numeric_limits<float>::epsilon();
}

}  // namespace race

}  // namespace kit
