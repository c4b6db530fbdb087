/*
 * Builds a fixed set of leaderboard rows at creation and refills them from each page the back-end
 * returns. The base view's login wait triggers the first load; sending a score puts the view back
 * into Login, so the same path runs again, and also asks for the player's own rank. Requests
 * answer through callbacks that hold a Ref to the view and do nothing once it is gone. Failed rank
 * queries and rejected names are repeated by routines, each with its own backoff.
 */
#include "services/RankingView.h"

#include "platform/backend/BackendService.h"
#include "platform/backend/Errors.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/data/PlayerProfile.h"
#include "services/BackendPlayer.h"
#include "services/BackendPlayerData.h"
#include "services/detail/FormatText.h"

#include <charconv>

void RankingView::Update() {
  BackendViewBase::Update();
  UserName = kit::PlayerProfile::NickName();
}

void RankingView::OnInitialize() {
  rankingDataList.clear();
  CreateRankingData();
}

void RankingView::CreateRankingData() {
  // A negative size is raised to 0 here, since cast to size_t it would ask for an enormous
  // reservation; the loop below then makes no rows.
  rankingDataList.reserve(static_cast<std::size_t>(std::max(rankingDataSize, 0)));
  engine::GameObject* original = templateRankingData.Get();
  engine::GameObject* parent = scrollRect.Get();
  if (!original) {
    engine::Log::Error("RankingView {0}: no row template (templateRankingData) is set", name());
    return;
  }
  for (int i = 0; i < rankingDataSize; ++i) {
    engine::GameObject& row = world().Instantiate(*original, parent ? &parent->transform() : nullptr);
    row.SetActive(true);
    rankingDataList.emplace_back(row.GetComponent<RankingViewData>());
  }
}

void RankingView::OnChangeLoad() {
  UserName = BackendPlayerData::Instance().DisplayName.value_or("");
  if (loadOnAwake) LoadRanking();
}

void RankingView::LoadRanking() {
  // Each request remembers its own number. If load 1 answers after load 2 was sent, 1 no longer
  // equals m_LatestLoad and the answer is dropped, so an old page can't overwrite a newer one.
  const std::uint64_t load = ++m_LatestLoad;
  engine::Ref<RankingView> self(this);
  BackendRanking::GetRankingData(
      rankingName,
      [self, load](const std::vector<BackendRanking::RankingData>& list) {
        RankingView* view = self.Get();
        if (!view || load != view->m_LatestLoad) return;  // gone, or a newer load is on its way
        view->SetData(list);
        // Raised after the rows are filled, so listeners read the new page. Idle is set afterwards
        // and replaces any state a listener chose.
        view->eventOnRankingLoad.get().Raise();
        view->ChangeState(State::Idle);
      },
      1, rankingDataSize, nullptr);
}

void RankingView::SetData(const std::vector<BackendRanking::RankingData>& data) {
  // Walks the rows, not the data: with 5 rows and 3 entries the last two are cleared, and entries
  // beyond the row count are ignored.
  for (std::size_t i = 0; i < rankingDataList.size(); ++i) {
    RankingViewData* row = rankingDataList[i].Get();
    if (!row) continue;
    if (i < data.size())
      row->Initialize(data[i]);
    else
      row->Clear();
  }
}

void RankingView::GetPlayerRank() {
  engine::Ref<RankingView> self(this);
  // Asks for a single entry around the player, so the result holds the player's own entry or
  // nothing.
  backend::BackendService::Current().GetClient().GetLeaderboardAroundPlayer(
      rankingName, 1, [self](const backend::Result<backend::Leaderboard>& r) {
        RankingView* view = self.Get();
        if (!view) return;
        if (r.Ok()) {
          view->m_RankRetry.Reset();
          view->GetLeaderboardAroundPlayerResult(r.Value());
        } else {
          view->StartRoutine(view->RankAgainAfter(view->m_RankRetry.Next()));
        }
      });
}

void RankingView::GetLeaderboardAroundPlayerResult(const backend::Leaderboard& result) {
  // This check must come before front(), which is undefined on an empty result.
  if (result.empty()) {
    engine::Log::Warning("RankingView {0}: the player has no entry on \"{1}\" yet; rank stays {2}", name(),
                         rankingName, rank);
    return;
  }
  rank = static_cast<int>(result.front().position);
}

engine::Routine RankingView::RankAgainAfter(float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  GetPlayerRank();
}

void RankingView::UpdateScore(int score) {
  // Stored as formatted text before the request is sent; IsRankInWithHighScore later parses it
  // back into a number.
  Scorevalue = services::detail::FormatOrRaw(formatScore, score);
  engine::Ref<RankingView> self(this);
  BackendRanking::SendPlayScore(
      rankingName, score,
      [self] {
        RankingView* view = self.Get();
        if (!view) return;
        // Going back to Login makes the next Update find the player logged in and run
        // OnChangeLoad, which fetches the page again when loadOnAwake is set.
        view->ChangeState(State::Login);
        view->GetPlayerRank();
      },
      nullptr);
}

void RankingView::OnNameUpdate() {
  if (UserName.empty()) {
    engine::Log::Error("1文字以上入力してください");
    return;
  }
  engine::Ref<RankingView> self(this);
  // A copy, because Update reassigns UserName every frame and the failure callback needs the exact
  // name that was sent.
  const std::string sent = UserName;
  BackendPlayer::UpdateName(
      sent,
      [self](const std::string& name) {
        if (RankingView* view = self.Get()) {
          view->m_NameRetry.Reset();
          view->UserName = name;
        }
      },
      [self, sent](const backend::Error& error) {
        RankingView* view = self.Get();
        // Only a name that is not available is tried again; other errors end the attempt.
        if (!view || error.code != backend::ErrorCode::kNameNotAvailable) return;
        view->StartRoutine(view->NameAgainWhenChanged(view->m_NameRetry.Next(), sent));
      });
}

// rejected is taken by value so that it lives in the routine's frame across both waits. A name
// changed during the pause is sent when the pause ends; an unchanged one keeps waiting.
engine::Routine RankingView::NameAgainWhenChanged(float seconds, std::string rejected) {
  co_await engine::WaitForSecondsRealtime(seconds);
  co_await engine::WaitUntil([this, &rejected] { return UserName != rejected; });
  OnNameUpdate();
}

// Tells whether the player's listed score is the one last passed to UpdateScore. Only the first
// row matching the player decides.
bool RankingView::IsRankInWithHighScore() const {
  const std::optional<std::string>& mine = BackendPlayerData::Instance().PlayerID;
  for (const auto& ref : rankingDataList) {
    const RankingViewData* row = ref.Get();
    if (!row || !row->IsMyRankingData(mine)) continue;
    if (!Scorevalue) return false;
    int sent = 0;
    const char* begin = Scorevalue->data();
    const char* end = begin + Scorevalue->size();
    const auto [at, ec] = std::from_chars(begin, end, sent);
    // The whole text must be one number that fits an int: "1200" parses, while "1200 pts" from a
    // format with extra words stops early and gives false.
    if (ec != std::errc() || at != end) return false;
    return row->GetScore() == sent;
  }
  return false;
}
