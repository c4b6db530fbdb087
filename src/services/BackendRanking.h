#pragma once
// Sends the player's scores and fetches leaderboard pages from the back-end.

#include "platform/backend/Errors.h"

#include <functional>
#include <string>
#include <vector>

class BackendRanking {
 public:
  // One leaderboard row as the views show it: rank counts from 1 (the top entry is 1).
  struct RankingData {
    int rank = 0;
    std::string displayName;
    std::string backendId;
    int score = 0;

    RankingData() = default;
    RankingData(int rank_, std::string displayName_, int score_)
        : rank(rank_), displayName(std::move(displayName_)), score(score_) {}
    RankingData(int rank_, std::string displayName_, std::string backendId_, int score_)
        : rank(rank_), displayName(std::move(displayName_)), backendId(std::move(backendId_)), score(score_) {}
  };

  static void SendPlayScore(const std::string& rankingName, int score, std::function<void()> onSuccess,
                            std::function<void(const backend::Error&)> onFailed);

  // startRank counts from 1. Each entry's display name is shown as plain text within the
  // server's name limits, "<no name>" when it has none.
  static void GetRankingData(const std::string& rankingName,
                             std::function<void(const std::vector<RankingData>&)> afterGetAction, int startRank,
                             int rankingSize, std::function<void(const backend::Error&)> onFailed);
};
