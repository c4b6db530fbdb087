#pragma once
// The leaderboard list of one statistic: its rows, the player's own rank, sending a score and
// pushing the nickname as the display name.
//
// - Rows are copies of templateRankingData made once, at creation, as children of scrollRect;
//   every load reuses them (SetData fills or clears each).
// - Only the newest page load is applied: an older answer arriving after a newer request is
//   dropped. Answers that arrive after the view was destroyed are dropped too (requests are
//   not cancelled).
// - rank counts from 0 (first place is 0) while rows show 1. A rank answer with no entry (no
//   score on the board yet) keeps rank and logs a warning.
// - Retries pause 1 s, doubling up to 60 s: a failed rank query is sent again after the pause;
//   a name the service rejects as taken (code 1058) is sent again only once UserName differs
//   from the rejected name and the pause has passed.
// - Every frame, after the base step, UserName takes the stored nickname.

#include "platform/backend/Records.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "services/BackendRanking.h"
#include "services/BackendViewBase.h"
#include "services/RankingViewData.h"
#include "services/detail/Backoff.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class RankingView : public BackendViewBase {
 public:
  bool loadOnAwake = true;
  int rank = 0;
  std::string rankingName;
  int rankingDataSize = 5;
  std::string formatScore = "{0}";
  engine::Ref<engine::GameObject> templateRankingData;
  engine::Fresh<engine::Event<>> eventOnRankingLoad;
  engine::Ref<engine::GameObject> scrollRect;
  std::string UserName;
  std::optional<std::string> Scorevalue;
  std::vector<engine::Ref<RankingViewData>> rankingDataList;

  void Update() override;

  void OnInitialize() override;
  void OnChangeLoad() override;
  void CreateRankingData();
  void LoadRanking();
  void SetData(const std::vector<BackendRanking::RankingData>& data);
  void GetPlayerRank();
  void GetLeaderboardAroundPlayerResult(const backend::Leaderboard& result);
  void UpdateScore(int score);
  void OnNameUpdate();
  bool IsRankInWithHighScore() const;

 private:
  engine::Routine RankAgainAfter(float seconds);
  engine::Routine NameAgainWhenChanged(float seconds, std::string rejected);

  std::uint64_t m_LatestLoad = 0;
  services::detail::Backoff m_RankRetry;
  services::detail::Backoff m_NameRetry;
};
