// Two headless players meet through the main menu's real windows over the in-memory network:
// online button, region drop-down, room list (a named room typed and created, or a random
// room), the car window the room screen opens, the track window (the master's choice, or each
// player's vote in a random room), ready. The race they begin is on the track the room chose.

#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/net/NetworkService.h"
#include "scenes/OnlineMeeting.h"
#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* what;
  std::string room;  // empty: random
  std::string track;
  std::string storedRegion;  // the first player's profile
  std::string expectedTrack;
};

class OnlineMeetingTest : public ::testing::TestWithParam<Case> {};

TEST_P(OnlineMeetingTest, BothPlayersBeginTheRaceOnTheRoomsTrack) {
  const Case& c = GetParam();
  nettest::NetWorld net;
  struct Player {
    std::unique_ptr<scenes::RaceSession> session;
    std::unique_ptr<scenes::OnlineMeeting> meeting;
  };
  std::vector<Player> players;
  for (int i = 0; i < 2; ++i) {
    scenes::RaceOptions options;
    options.contentDir = COUNTERSTEER_CONTENT_DIR;
    options.online = true;
    options.unlockedCarIndex = i;
    options.seed = 3;
    Player p;
    p.session = std::make_unique<scenes::RaceSession>(options);
    {
      engine::ContextScope scope(p.session->Context());
      p.session->Context().Get<net::NetworkService>().Install(net.network.Clock(), [&net] { return net.network.CreateClient(); });
    }
    ASSERT_TRUE(p.session->Prepare()) << p.session->Error();
    if (i == 0) {
      engine::ContextScope scope(p.session->Context());
      kit::PlayerProfile::SetServerToken(c.storedRegion);
    }
    // The automatic region entry: a stored region the relay lacks is chosen away.
    p.meeting = std::make_unique<scenes::OnlineMeeting>(*p.session, net.Settings(), fmt::format("Racer {0}", i),
                                                        scenes::MeetingPlan{c.room, 2, c.track, std::string()});
    ASSERT_TRUE(p.meeting->Connect()) << p.meeting->Error();
    players.push_back(std::move(p));
  }
  bool began = false;
  for (int frame = 0; frame < 3000 && !began; ++frame) {
    net.network.Advance(20);
    net.server->Service();
    began = true;
    for (std::size_t i = 0; i < players.size(); ++i) {
      Player& p = players[i];
      p.meeting->Step();
      ASSERT_FALSE(p.meeting->Failed()) << p.meeting->Error();
      if (p.meeting->Connected() && (i == 0 || players[i - 1].meeting->InRoom())) p.meeting->FindRoom();
      began = began && p.meeting->Began();
    }
  }
  ASSERT_TRUE(began);
  for (Player& p : players) {
    EXPECT_EQ(p.session->TrackName(), c.expectedTrack);
    EXPECT_FALSE(p.session->InMenu());
    engine::ContextScope scope(p.session->Context());
    EXPECT_EQ(kit::PlayerProfile::ServerToken(), "");
    const net::Room* room = net::NetworkService::Current().CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->PlayerCount(), 2);
    if (!c.room.empty()) {
      EXPECT_EQ(room->name, c.room);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, OnlineMeetingTest,
    ::testing::Values(
        // The typed name makes the room the second player finds by its row; the room's own track.
        Case{"NamedRoomStoredRegionElsewhere", "meet", "", "us", "Coastline"},
        // The master sets a track it has not bought: every online track may be raced.
        Case{"NamedRoomMastersLockedTrack", "meet", "HairpinValley", "", "HairpinValley"},
        // Both vote for the track in the random room.
        Case{"RandomRoomVote", "", "DriftPark", "", "DriftPark"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.what); });

}  // namespace
