/*
 * Writes one leaderboard entry into a row's labels and keeps a copy, from which the row later
 * tells whether it belongs to a given player.
 */
#include "services/RankingViewData.h"

#include "services/BackendPlayerData.h"
#include "services/detail/FormatText.h"

namespace {

// A label that is not set is skipped, so a row may show only some of the three.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
  if (engine::Text* t = label.Get()) t->text = std::move(text);
}

}  // namespace

void RankingViewData::Initialize(const BackendRanking::RankingData& data) {
  SetLabel(txtRank, services::detail::FormatOrRaw(FormatRank, data.rank));
  SetLabel(txtDisplayName, services::detail::FormatOrRaw(FormatDisplayName, data.displayName));
  SetLabel(txtScore, services::detail::FormatOrRaw(FormatScore, data.score));
  rankingData = data;
}

void RankingViewData::Clear() {
  SetLabel(txtRank, "");
  SetLabel(txtDisplayName, "");
  SetLabel(txtScore, "");
}

bool RankingViewData::IsMyRankingData(const std::optional<std::string>& id) const {
  // Before login the fallback is an empty string, and so is the id of a row never filled; the
  // emptiness test keeps these two from matching.
  const std::string mine = id ? *id : BackendPlayerData::Instance().PlayerID.value_or("");
  return !mine.empty() && mine == rankingData.backendId;
}
