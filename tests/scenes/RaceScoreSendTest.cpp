// A finished drift race's score lands on the back-end's board: the embedded back-end on a
// real SQLite file in a temporary folder.

#include "platform/backend/BackendService.h"
#include "platform/backend/EmbeddedConnection.h"
#include "platform/engine/GameContext.h"
#include "scenes/RaceChoice.h"
#include "scenes/RaceScoreSend.h"
#include "services/BackendPlayerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

// Sends race results to a leaderboard and reads the board back. The fixture connects the context's
// back-end service to a database in a folder of its own and chooses the drift track. Requests are
// answered later, through callbacks, so the helpers settle the client before a result is used.
// Logging in fills the shared player data, without which sending is refused.
class RaceScoreSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix gives each run its own folder, so scores stored by another run do not turn
    // up on this board.
    dir = fs::temp_directory_path() / ("countersteer-score-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    service.UseConnection(std::make_unique<backend::EmbeddedConnection>(dir / "backend.db"));
    ASSERT_TRUE(choice.LoadContent(COUNTERSTEER_CONTENT_DIR)) << choice.Error();
    ASSERT_TRUE(choice.ChooseTrack("DriftPark") && choice.ChooseCar(""));
  }
  void TearDown() override { fs::remove_all(dir); }

  // Gives up after 500 rounds, about 5 s if each wait lasts its full 10 ms, so an answer that
  // fails to come ends in a failed check and not in a hang.
  void Settle() {
    backend::Client& client = service.GetClient();
    for (int i = 0; i < 500 && client.Pending() > 0; ++i) {
      client.WaitForAnswer(std::chrono::milliseconds(10));
      client.Poll();
    }
  }
  void LogIn() {
    service.GetClient().LoginWithDeviceId("device-score", "test", true, [](const backend::Result<backend::LoginResult>& r) {
      // A failed assertion leaves just this callback; the player data then stays unset and the
      // test's own login check stops it.
      ASSERT_TRUE(r.Ok());
      backend::Profile profile;
      profile.playerId = r.Value().playerId;
      BackendPlayerData::Instance().SetData(profile);
    });
    Settle();
  }
  // The callback fills a local variable by reference, so the board is returned after settling. A
  // failed request gives an empty board.
  backend::Leaderboard Board() {
    backend::Leaderboard board;
    service.GetClient().GetLeaderboard(scenes::RaceScoreSend::kDriftStatistic, 0, 10,
                                       [&](const backend::Result<backend::Leaderboard>& r) {
                                         if (r.Ok()) board = r.Value();
                                       });
    Settle();
    return board;
  }
  static scenes::RaceSnapshot Finished(float driftPoints) {
    scenes::CarStanding player;
    player.player = true;
    player.finished = true;
    player.place = 1;
    player.driftPoints = driftPoints;
    scenes::RaceSnapshot snap;
    snap.cars = {player};
    return snap;
  }

  fs::path dir;
  engine::GameContext context;
  engine::ContextScope scope{context};
  backend::BackendService& service = context.Get<backend::BackendService>();
  scenes::RaceChoice choice;
};

TEST_F(RaceScoreSendTest, AFinishedDriftRaceSendsItsScoreOnceLoggedIn) {
  EXPECT_FALSE(scenes::RaceScoreSend::Send(Finished(12345.6f))) << "no login, nothing sent";
  LogIn();
  ASSERT_TRUE(BackendPlayerData::IsAlreadyLogin());
  // Each refused result spoils one condition: this one the finish, the next one the points.
  scenes::RaceSnapshot unfinished = Finished(5000.0f);
  unfinished.cars[0].finished = false;
  EXPECT_FALSE(scenes::RaceScoreSend::Send(unfinished));
  EXPECT_FALSE(scenes::RaceScoreSend::Send(Finished(0.0f)));
  EXPECT_TRUE(Board().empty());

  EXPECT_TRUE(scenes::RaceScoreSend::Send(Finished(12345.6f)));
  Settle();
  EXPECT_TRUE(scenes::RaceScoreSend::Send(Finished(900.0f)));  // a lower score keeps the best
  Settle();
  const backend::Leaderboard board = Board();
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].playerId, *BackendPlayerData::Instance().PlayerID);
  // The fraction is dropped, not rounded: 12345.6 is stored as 12345, not 12346.
  EXPECT_EQ(board[0].value, 12345);
  EXPECT_TRUE(fs::exists(dir / "backend.db"));
}

}  // namespace
