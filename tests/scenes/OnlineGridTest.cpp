// Whole online races of three headless players over the in-memory network, across a grid of
// loss (0, 5, 10 %), round trip (50, 150, 300 ms) and jitter (0, 20 ms each way): every race
// finishes, and every client agrees on who finished, on each car's time and on the standings.
// The relay and the players share the network's clock, which moves 20 ms a frame, so delays
// count in game time and each race is repeatable.

#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/net/NetworkService.h"
#include "scenes/OnlineMeeting.h"
#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPlayers = 3;
constexpr std::uint64_t kFrameMs = 20;
constexpr int kMaxMeetFrames = 3000;    // a minute of network time to meet and start
constexpr int kMaxRaceFrames = 40000;   // well past any race's time limit

struct Grid {
  double loss;
  std::uint32_t roundTripMs;
  std::uint32_t jitterMs;
};

struct Player {
  std::unique_ptr<scenes::RaceSession> session;
  std::unique_ptr<scenes::OnlineMeeting> meeting;
};

// What one client shows at the end: per car its name, finish and time, in place order.
struct ClientView {
  std::vector<std::string> places;
  std::map<std::string, float> times;
  std::map<std::string, bool> finished;
  std::string error;
};

std::vector<ClientView> RaceOnce(const Grid& grid, std::uint32_t seed) {
  net::LinkConditions link;
  link.delayMs = grid.roundTripMs / 2;
  link.jitterMs = grid.jitterMs;
  link.loss = grid.loss;
  relay::RelayConfig config;
  config.messagesPerSecond = 1e9;  // the players stream at the game's pace, not the wall's
  config.messageBurst = 1e9;
  nettest::NetWorld net(link, config);

  std::vector<Player> players;
  for (int i = 0; i < kPlayers; ++i) {
    scenes::RaceOptions options;
    options.contentDir = COUNTERSTEER_CONTENT_DIR;
    options.online = true;
    options.unlockedCarIndex = i;
    options.seed = seed + static_cast<std::uint64_t>(i);
    Player p;
    p.session = std::make_unique<scenes::RaceSession>(options);
    {
      engine::ContextScope scope(p.session->Context());
      p.session->Context().Get<net::NetworkService>().Install(net.network.Clock(),
                                                              [&net] { return net.network.CreateClient(); });
    }
    EXPECT_TRUE(p.session->Prepare()) << p.session->Error();
    p.meeting = std::make_unique<scenes::OnlineMeeting>(*p.session, net.Settings(), fmt::format("Racer {0}", i),
                                                        scenes::MeetingPlan{"grid", kPlayers, ""});
    EXPECT_TRUE(p.meeting->Connect()) << p.meeting->Error();
    players.push_back(std::move(p));
  }
  auto frame = [&] {
    net.network.Advance(kFrameMs);
    net.server->Service();
  };

  // Meet: each joins once the one before is in the room; the master starts when all are ready.
  bool began = false;
  for (int f = 0; f < kMaxMeetFrames && !began; ++f) {
    frame();
    began = true;
    for (int i = 0; i < kPlayers; ++i) {
      Player& p = players[static_cast<std::size_t>(i)];
      p.meeting->Step();
      EXPECT_FALSE(p.meeting->Failed()) << p.meeting->Error();
      if (p.meeting->Connected() && (i == 0 || players[static_cast<std::size_t>(i - 1)].meeting->InRoom()))
        p.meeting->FindRoom();
      began = began && p.meeting->Began();
    }
  }
  EXPECT_TRUE(began);

  for (int f = 0; f < kMaxRaceFrames; ++f) {
    frame();
    bool running = false;
    for (Player& p : players) {
      if (p.session->Over())
        p.meeting->Service();
      else
        running = p.session->Step() || running;
    }
    if (!running) break;
  }
  // The last messages (finish events, race times) go out before the players stop.
  for (int f = 0; f < 100; ++f) {
    frame();
    for (Player& p : players) p.meeting->Service();
  }

  std::vector<ClientView> views;
  for (Player& p : players) {
    ClientView view;
    view.error = p.session->Error();
    for (const scenes::CarStanding& car : p.session->Snapshot().cars) {
      view.places.push_back(car.name);
      view.times[car.name] = car.totalTime;
      view.finished[car.name] = car.finished;
    }
    views.push_back(std::move(view));
  }
  return views;
}

TEST(OnlineGrid, EveryRaceFinishesAndEveryClientAgrees) {
  std::uint32_t seed = 1;
  for (const double loss : {0.0, 0.05, 0.10})
    for (const std::uint32_t roundTrip : {50u, 150u, 300u})
      for (const std::uint32_t jitter : {0u, 20u}) {
        SCOPED_TRACE(fmt::format("loss {0} %, round trip {1} ms, jitter {2} ms", loss * 100.0, roundTrip, jitter));
        const std::vector<ClientView> views = RaceOnce({loss, roundTrip, jitter}, seed++);
        ASSERT_EQ(views.size(), static_cast<std::size_t>(kPlayers));
        const ClientView& first = views.front();
        EXPECT_EQ(first.places.size(), static_cast<std::size_t>(kPlayers));
        for (const auto& [name, done] : first.finished) EXPECT_TRUE(done) << name << " did not finish";
        for (const ClientView& view : views) {
          EXPECT_EQ(view.error, "");
          EXPECT_EQ(view.places, first.places);
          EXPECT_EQ(view.finished, first.finished);
          EXPECT_EQ(view.times, first.times);
        }
      }
}

}  // namespace
