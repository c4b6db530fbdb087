#pragma once
// The logged-in player's back-end id and display name, one record per game context, created on
// first access and never replaced. The leaderboard views poll IsAlreadyLogin every frame.

#include "platform/backend/Records.h"

#include <optional>
#include <string>

class BackendPlayerData {
 public:
  static constexpr const char* cEmptyDisplayName = "<no name>";

  std::optional<std::string> PlayerID;
  std::optional<std::string> DisplayName;

  static BackendPlayerData& Instance();
  // The shared record has been created.
  static bool IsValid();
  // The record exists and PlayerID is set.
  static bool IsAlreadyLogin();

  void SetData(const backend::Profile& profile);
  void UpdateDisplayName(const std::string& displayName);
  // "PlayerID={0}, DisplayName={1}"; empty text for what is not set.
  std::string ToString() const;
};
