/*
 * Passes scores and leaderboard pages between the game and the back-end client, without state of
 * its own. Both calls return at once and report later through one of two callbacks. Page entries
 * are converted on the way in: positions from 0 become ranks from 1, and 64-bit numbers are
 * narrowed to int.
 */
#include "services/BackendRanking.h"

#include "common/ActionExtentions.h"
#include "platform/backend/BackendService.h"
#include "platform/backend/service/DisplayName.h"
#include "platform/engine/Log.h"
#include "services/BackendPlayerData.h"

#include <algorithm>
#include <limits>

namespace {

// Clamps instead of cutting off the high bits: 3000000000 becomes 2147483647, where a plain cast
// could give a negative score.
int ToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void BackendRanking::SendPlayScore(const std::string& rankingName, int score, std::function<void()> onSuccess,
                                   std::function<void(const backend::Error&)> onFailed) {
  backend::BackendService::Current().GetClient().UpdateStatistic(
      rankingName, score,
      [onSuccess = std::move(onSuccess), onFailed = std::move(onFailed)](const backend::Result<std::int64_t>& r) {
        if (!r.Ok()) {
          ActionExtentions::SafeInvoke(onFailed, r.GetError());
          return;
        }
        engine::Log::Info("Score sent to the back-end");
        ActionExtentions::SafeInvoke(onSuccess);
      });
}

void BackendRanking::GetRankingData(const std::string& rankingName,
                                    std::function<void(const std::vector<RankingData>&)> afterGetAction,
                                    int startRank, int rankingSize,
                                    std::function<void(const backend::Error&)> onFailed) {
  // The service counts positions from 0, so startRank 1 asks for position 0. Widening to 64 bits
  // before subtracting keeps even the smallest int from overflowing.
  backend::BackendService::Current().GetClient().GetLeaderboard(
      rankingName, std::int64_t{startRank} - 1, rankingSize,
      [afterGetAction = std::move(afterGetAction),
       onFailed = std::move(onFailed)](const backend::Result<backend::Leaderboard>& r) {
        if (!r.Ok()) {
          ActionExtentions::SafeInvoke(onFailed, r.GetError());
          return;
        }
        engine::Log::Info("Leaderboard data fetched from the back-end");
        std::vector<RankingData> list;
        list.reserve(r.Value().size());
        // Rows keep the order of the answer, and an empty page still reaches afterGetAction as an
        // empty list.
        for (const auto& entry : r.Value()) {
          const std::string name =
              entry.displayName ? backend::PlainName(*entry.displayName) : BackendPlayerData::cEmptyDisplayName;
          // Position 0 becomes rank 1; the addition is done in 64 bits and only the result is
          // clamped.
          list.emplace_back(ToInt(entry.position + 1), name, entry.playerId, ToInt(entry.value));
        }
        ActionExtentions::SafeInvoke(afterGetAction, list);
      });
}
