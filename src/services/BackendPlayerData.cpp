/*
 * Keeps the player record in the game context and answers whether a login has filled it.
 */
#include "services/BackendPlayerData.h"

#include "platform/engine/GameContext.h"

#include <fmt/format.h>

BackendPlayerData& BackendPlayerData::Instance() { return engine::Context().Get<BackendPlayerData>(); }

bool BackendPlayerData::IsValid() {
  // Looks the record up with Find, so asking does not create it; IsAlreadyLogin relies on this
  // check before it calls Instance.
  engine::GameContext* context = engine::GameContext::Current();
  return context && context->Find<BackendPlayerData>() != nullptr;
}

bool BackendPlayerData::IsAlreadyLogin() { return IsValid() && Instance().PlayerID.has_value(); }

void BackendPlayerData::SetData(const backend::Profile& profile) {
  PlayerID = profile.playerId;
  // A profile without a name stores "<no name>", so DisplayName has a value after each SetData.
  DisplayName = profile.displayName.value_or(cEmptyDisplayName);
}

void BackendPlayerData::UpdateDisplayName(const std::string& displayName) { DisplayName = displayName; }

std::string BackendPlayerData::ToString() const {
  return fmt::format("PlayerID={0}, DisplayName={1}", PlayerID.value_or(""), DisplayName.value_or(""));
}
