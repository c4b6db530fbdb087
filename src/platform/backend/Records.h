#pragma once
// What the back-end's requests answer with, as the game's client hands them over.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct LoginResult {
  std::string playerId;
  bool newlyCreated = false;
};

struct Profile {
  std::string playerId;
  std::optional<std::string> displayName;  // none until the player set one
};

// One row of a leaderboard: positions count from 0 (first place is 0).
struct LeaderboardEntry {
  std::int64_t position = 0;
  std::string playerId;
  std::optional<std::string> displayName;
  std::int64_t value = 0;
};

using Leaderboard = std::vector<LeaderboardEntry>;

}  // namespace backend
