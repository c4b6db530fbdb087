// The leaderboard view on a small scene: a list object, a row template with three labels, and
// the view; the back-end is the embedded server with other players on the board.

#include "services/BackendIdView.h"
#include "services/BackendLogin.h"
#include "services/BackendPlayerData.h"
#include "services/RankingView.h"
#include "services/ServicesFixture.h"

#include "platform/backend/Protocol.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/data/PlayerProfile.h"

#include <gtest/gtest.h>

namespace servicestest {
namespace {

namespace P = backend::Protocol;

// Holds the scene parts that a view needs. A test usually adds other players first, then makes the
// view, then logs in, because OtherPlayer() leaves the client with that player's ticket.
class RankingViewTest : public ServicesTest {
 protected:
  void SetUp() override {
    rowTemplate = &world.CreateObject("RowTemplate");
    rowTemplate->SetActive(false);
    auto& row = rowTemplate->AddComponent<RankingViewData>();
    // Goes through pointers to the row's own reference fields, so that each assignment fills the
    // field itself. The labels are created as children of the template object.
    for (auto* label : {&row.txtRank, &row.txtDisplayName, &row.txtScore}) {
      engine::GameObject& child = world.CreateObject("Label", &rowTemplate->transform());
      *label = engine::Ref<engine::Text>(&child.AddComponent<engine::Text>());
    }
    list = &world.CreateObject("List");
  }

  // Builds a view with its fields and listener set while the object is inactive, and activates it
  // last, so the view does not start half configured. By the time it returns, the five rows exist.
  RankingView& MakeView(const std::string& statistic = "DriftScore") {
    engine::GameObject& object = world.CreateObject("Ranking");
    object.SetActive(false);
    auto& view = object.AddComponent<RankingView>();
    view.rankingName = statistic;
    view.templateRankingData = engine::Ref<engine::GameObject>(rowTemplate);
    view.scrollRect = engine::Ref<engine::GameObject>(list);
    // The handle is kept for the length of the test. The vector is the last member declared, so it
    // is destroyed before the loads counter that the callback writes to.
    subscriptions.push_back(view.eventOnRankingLoad.get().Subscribe([this] { ++loads; }));
    object.SetActive(true);
    return view;
  }

  // Also switches the client back to this player after OtherPlayer(). A failed ASSERT here leaves
  // this helper, not the test that called it.
  void LogIn() {
    login.LoginWithEditor();
    Settle();
    ASSERT_TRUE(BackendPlayerData::IsAlreadyLogin());
  }

  // Reads one label from each row, blank rows included, so the result is as long as the list of
  // rows. The value of which must be 0 for rank, 1 for name or 2 for score, as it indexes the
  // array without a check.
  static std::vector<std::string> Column(const RankingView& view, int which) {
    std::vector<std::string> out;
    for (const auto& ref : view.rankingDataList) {
      const RankingViewData& row = *ref.Get();
      const engine::Ref<engine::Text>* labels[] = {&row.txtRank, &row.txtDisplayName, &row.txtScore};
      out.push_back(labels[which]->Get()->text);
    }
    return out;
  }

  engine::GameObject* rowTemplate = nullptr;
  engine::GameObject* list = nullptr;
  BackendLogin& login = world.CreateObject("Login").AddComponent<BackendLogin>();
  int loads = 0;
  std::vector<engine::Subscription> subscriptions;
};

TEST_F(RankingViewTest, ThreeEntriesFillThreeRowsAndBlankTheRest) {
  OtherPlayer("p1", 900, "Ace");
  OtherPlayer("p2", 500);
  OtherPlayer("p3", 100, "<b>Third</b>");  // refused by the server: stays without a name
  RankingView& view = MakeView();
  ASSERT_EQ(view.rankingDataList.size(), 5u);
  EXPECT_EQ(list->transform().childCount(), 5u);
  // The view is never told to load here: it notices the login during the stepped frames and sends
  // its own request, which the second Settle() brings to an end.
  LogIn();
  Settle();
  EXPECT_EQ(view.state, BackendViewBase::State::Idle);
  EXPECT_EQ(loads, 1);
  // The rows run from the highest score down and show ranks from 1. The two rows without an entry
  // have empty labels, not a placeholder.
  EXPECT_EQ(Column(view, 0), (std::vector<std::string>{"1", "2", "3", "", ""}));
  EXPECT_EQ(Column(view, 1), (std::vector<std::string>{"Ace", "<no name>", "<no name>", "", ""}));
  EXPECT_EQ(Column(view, 2), (std::vector<std::string>{"900", "500", "100", "", ""}));
}

TEST_F(RankingViewTest, ASentScoreReloadsTheListAndGivesTheRankFromZero) {
  OtherPlayer("p1", 300);
  RankingView& view = MakeView();
  LogIn();
  Settle();
  view.UpdateScore(1000);
  // The text is set at the call, before the service has answered.
  EXPECT_EQ(view.Scorevalue, "1000");
  Settle();
  // The sent 1000 beats 300, so the player is at position 0, while the label in that row reads
  // "1".
  EXPECT_EQ(view.rank, 0);
  EXPECT_EQ(loads, 2) << "reloaded by itself once the player was seen logged in";
  EXPECT_EQ(Column(view, 0)[0], "1");
  EXPECT_EQ(Column(view, 2)[0], "1000");
  EXPECT_TRUE(view.IsRankInWithHighScore());

  // The board still shows 1000 in the player's row, so the rank stays 0, but the 10 just sent does
  // not match that row.
  view.UpdateScore(10);  // the service keeps 1000
  Settle();
  EXPECT_EQ(view.rank, 0);
  EXPECT_FALSE(view.IsRankInWithHighScore());
}

TEST_F(RankingViewTest, IsRankInWithHighScoreIsFalseOffThePageAndForAnUnreadableScore) {
  // The scores 1000 to 1004 all beat 5, so the player's position counted from zero is 5, while the
  // five rows cover positions 0 to 4.
  for (int i = 0; i < 5; ++i) OtherPlayer("p" + std::to_string(i), 1000 + i);
  RankingView& view = MakeView();
  LogIn();
  view.UpdateScore(5);
  Settle();
  EXPECT_EQ(view.rank, 5);
  EXPECT_FALSE(view.IsRankInWithHighScore()) << "the player's row is sixth, off the five rows";

  // The score of 2000 leads the board, so the false result below comes from the text and not from
  // the rank.
  view.formatScore = "{0} pts";
  view.UpdateScore(2000);
  Settle();
  EXPECT_EQ(view.Scorevalue, "2000 pts");
  EXPECT_FALSE(view.IsRankInWithHighScore()) << "a score text that is not an integer never matches";
  // The format gets one argument, number 0, so {1} refers to nothing. The raw "2000" reads as an
  // integer again and the match succeeds.
  view.formatScore = "{1}";
  view.UpdateScore(2000);
  EXPECT_EQ(view.Scorevalue, "2000") << "a bad format gives the raw value";
  Settle();
  EXPECT_TRUE(view.IsRankInWithHighScore());
}

TEST_F(RankingViewTest, ARowClearedByAShorterReloadKeepsItsEntry) {
  RankingView& view = MakeView();
  // SetData() fills the rows directly, so no login or request is involved. The second call has one
  // entry, which blanks the labels of row 1 but leaves its rankingData in place.
  view.SetData({{1, "A", "ID1", 10}, {2, "B", "ID2", 20}});
  view.SetData({{1, "A", "ID1", 10}});
  const RankingViewData& second = *view.rankingDataList[1].Get();
  EXPECT_EQ(second.txtRank.Get()->text, "");
  EXPECT_EQ(second.rankingData.backendId, "ID2");
  EXPECT_TRUE(second.IsMyRankingData(std::string("ID2")));
  EXPECT_FALSE(RankingViewData().IsMyRankingData(std::string()));  // empty never matches empty
  EXPECT_FALSE(RankingViewData().IsMyRankingData());              // nobody logged in
}

TEST_F(RankingViewTest, OnlyTheNewestLoadIsAppliedAndAnswersForAGoneViewAreDropped) {
  OtherPlayer("p1", 10);
  RankingView& view = MakeView();
  LogIn();
  Settle();
  // Drops the load that followed the login from the count. Of the two requests sent next, the
  // answer to the first is out of date and raises no event.
  loads = 0;
  view.LoadRanking();
  view.LoadRanking();
  Settle();
  EXPECT_EQ(loads, 1);

  view.LoadRanking();
  view.GetPlayerRank();
  // Both requests are still unanswered when the view goes. The checks after this use the fixture's
  // counter, not the view.
  world.Destroy(view.gameObject());
  Settle();
  EXPECT_EQ(loads, 1);
}

TEST_F(RankingViewTest, ARankQueryWithNoEntryKeepsTheRankAndAFailedOneRetriesAfterAPause) {
  RankingView& view = MakeView();
  LogIn();
  // A value that no query here would give, so an overwritten rank would be noticed. This player
  // has not sent a score yet and so has no entry.
  view.rank = 7;
  engine::LogCapture log;
  view.GetPlayerRank();
  Settle();
  EXPECT_EQ(view.rank, 7);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no entry"));

  OtherPlayer("p1", 50);
  // OtherPlayer() left the client logged in as p1. Without this login the score of 20 would be
  // sent for that player.
  LogIn();
  view.UpdateScore(20);
  connection->FailNext(P::kAroundPlayer, 1);
  Settle();
  // The count includes failed requests: one from the query above and one that was made to fail.
  // The third goes out after a pause of 1 s, and 20 against 50 gives rank 1.
  EXPECT_EQ(connection->Sent(P::kAroundPlayer), 2);
  world.StepFor(0.9);
  EXPECT_EQ(connection->Sent(P::kAroundPlayer), 2) << "sent again at once";
  world.StepFor(0.2);
  Settle();
  EXPECT_EQ(connection->Sent(P::kAroundPlayer), 3);
  EXPECT_EQ(view.rank, 1);
}

TEST_F(RankingViewTest, ATakenNameGoesAgainOnlyOnceTheNicknameChanged) {
  OtherPlayer("p1", 1, "Taken Name");
  RankingView& view = MakeView();
  LogIn();
  kit::PlayerProfile::SetNickName("Taken Name");
  Frames(1);
  EXPECT_EQ(view.UserName, "Taken Name") << "the nickname overwrites UserName every frame";
  view.OnNameUpdate();
  Settle();
  EXPECT_EQ(connection->Sent(P::kDisplayName), 2);  // the other player's and this one
  world.StepFor(5.0);
  EXPECT_EQ(connection->Sent(P::kDisplayName), 2) << "the same name sent again";

  kit::PlayerProfile::SetNickName("Fresh Name");
  // Frames have to pass for the view to copy the new nickname into UserName and find that it
  // differs from the refused one.
  Frames(2);
  Settle();
  EXPECT_EQ(connection->Sent(P::kDisplayName), 3);
  EXPECT_EQ(BackendPlayerData::Instance().DisplayName, "Fresh Name");
  EXPECT_EQ(view.UserName, "Fresh Name");

  engine::LogCapture log;
  // No frame may run between these two calls, because the next one would fill UserName from the
  // nickname again.
  view.UserName.clear();
  view.OnNameUpdate();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "1文字以上入力してください"));
  Settle();
  EXPECT_EQ(connection->Sent(P::kDisplayName), 3);
}

TEST_F(RankingViewTest, TheIdViewShowsLoadingUntilThePlayerIsLoggedIn) {
  // The object stays inactive until the label and the format are set, since the loading text is
  // written as soon as it becomes active.
  engine::GameObject& object = world.CreateObject("Id");
  object.SetActive(false);
  auto& label = world.CreateObject("Label").AddComponent<engine::Text>();
  auto& idView = object.AddComponent<BackendIdView>();
  idView.txtBackendId = engine::Ref<engine::Text>(&label);
  idView.formatViewId = "ID: {0}";
  object.SetActive(true);
  EXPECT_EQ(label.text, "Now Loading...");
  Frames(3);
  EXPECT_EQ(label.text, "Now Loading...");
  LogIn();
  EXPECT_EQ(label.text, "ID: " + *BackendPlayerData::Instance().PlayerID);
  EXPECT_EQ(idView.state, BackendViewBase::State::Idle);
}

}  // namespace
}  // namespace servicestest
