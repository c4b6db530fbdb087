#pragma once
// One row of the leaderboard list: rank, display name and score labels.
//
// Clear empties the labels but keeps the last entry, so a row blanked by a shorter reload
// still answers IsMyRankingData and GetScore from it.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Text.h"
#include "services/BackendRanking.h"

#include <optional>
#include <string>

class RankingViewData : public engine::Component {
 public:
  engine::Ref<engine::Text> txtRank;
  engine::Ref<engine::Text> txtDisplayName;
  engine::Ref<engine::Text> txtScore;
  std::string FormatRank = "{0}";
  std::string FormatDisplayName = "{0}";
  std::string FormatScore = "{0}";
  BackendRanking::RankingData rankingData;

  void Initialize(const BackendRanking::RankingData& data);
  void Clear();
  // With no id, the logged-in player's. An empty id never matches (not even an empty row id).
  bool IsMyRankingData(const std::optional<std::string>& id = std::nullopt) const;
  int GetScore() const { return rankingData.score; }
};
