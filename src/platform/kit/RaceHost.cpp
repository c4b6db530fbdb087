#include "platform/kit/RaceHost.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"

#include <cmath>
#include <limits>

namespace kit {
namespace {

// The context's slot for the host.
struct RaceHostSlot {
  RaceHost* host = nullptr;
};

RaceHostSlot* Slot(bool create) {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return nullptr;
  return create ? &context->Get<RaceHostSlot>() : context->Find<RaceHostSlot>();
}

}  // namespace

RaceHost* CurrentRaceHost() {
  RaceHostSlot* slot = Slot(false);
  return slot ? slot->host : nullptr;
}

RaceHostRegistration::RaceHostRegistration(RaceHost& host) : m_Host(&host) {
  if (RaceHostSlot* slot = Slot(true)) slot->host = &host;
}

RaceHostRegistration::~RaceHostRegistration() {
  RaceHostSlot* slot = Slot(false);
  if (slot && slot->host == m_Host) slot->host = nullptr;
}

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

bool InPause() {
  engine::GameContext* context = engine::GameContext::Current();
  const engine::World* world = context ? context->Find<engine::World>() : nullptr;
  return world && std::abs(world->time().timeScale()) <= std::numeric_limits<float>::epsilon();
}

}  // namespace race

}  // namespace kit
