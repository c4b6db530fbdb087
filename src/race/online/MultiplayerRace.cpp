/*
 * Keeps a pointer to the registered race in the current game context: a registration writes it
 * when constructed and clears it when destroyed, and the lookup reads it.
 */
#include "race/online/MultiplayerRace.h"

#include "platform/engine/GameContext.h"

namespace race {
namespace {

// The context's slot for the registered race.
struct MultiplayerRaceSlot {
  MultiplayerRace* race = nullptr;
};

// Only registration creates the slot; the other callers just look.
MultiplayerRaceSlot* Slot(bool create) {
  engine::GameContext* context = engine::GameContext::Current();
  if (!context) return nullptr;
  return create ? &context->Get<MultiplayerRaceSlot>() : context->Find<MultiplayerRaceSlot>();
}

}  // namespace

MultiplayerRace* CurrentMultiplayerRace() {
  MultiplayerRaceSlot* slot = Slot(false);
  return slot ? slot->race : nullptr;
}

MultiplayerRaceRegistration::MultiplayerRaceRegistration(MultiplayerRace& race) : m_Race(&race) {
  if (MultiplayerRaceSlot* slot = Slot(true)) slot->race = &race;
}

MultiplayerRaceRegistration::~MultiplayerRaceRegistration() {
  MultiplayerRaceSlot* slot = Slot(false);
  // A newer registration's race must survive the end of an older one.
  if (slot && slot->race == m_Race) slot->race = nullptr;
}

}  // namespace race
