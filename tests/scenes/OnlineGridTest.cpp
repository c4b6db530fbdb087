// Whole online races of three headless players over the in-memory network, across a grid of
// loss (0, 5, 10 %), round trip (50, 150, 300 ms) and jitter (0, 20 ms each way): every race
// finishes, and every client agrees on who finished, on each car's time and on the standings.
// The relay and the players share the network's clock, which moves 20 ms a frame, so delays
// count in game time and each race is repeatable.

#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkService.h"
#include "scenes/OnlineMeeting.h"
#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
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
  std::map<std::string, float> driftPoints;
  std::string error;
};

// Three players and the relay on one in-memory network.
class OnlineRoom {
 public:
  OnlineRoom(const Grid& grid, std::uint32_t seed, const std::string& track = "")
      : net(Link(grid), Unbounded()) {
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
                                                                [this] { return net.network.CreateClient(); });
      }
      EXPECT_TRUE(p.session->Prepare()) << p.session->Error();
      p.meeting = std::make_unique<scenes::OnlineMeeting>(*p.session, net.Settings(), fmt::format("Racer {0}", i),
                                                          scenes::MeetingPlan{"grid", kPlayers, track});
      EXPECT_TRUE(p.meeting->Connect()) << p.meeting->Error();
      players.push_back(std::move(p));
    }
  }

  void Frame() {
    net.network.Advance(kFrameMs);
    if (net.server) net.server->Service();
  }

  // Each joins once the one before is in the room; the master starts when all are ready.
  bool Meet() {
    for (int f = 0; f < kMaxMeetFrames; ++f) {
      Frame();
      bool began = true;
      for (std::size_t i = 0; i < players.size(); ++i) {
        Player& p = players[i];
        p.meeting->Step();
        if (p.meeting->Failed()) return false;
        if (p.meeting->Connected() && (i == 0 || players[i - 1].meeting->InRoom())) p.meeting->FindRoom();
        began = began && p.meeting->Began();
      }
      if (began) return true;
    }
    return false;
  }

  // Steps every race until all are over (or frames run out); true when all are over.
  bool Race(int frames = kMaxRaceFrames) {
    for (int f = 0; f < frames; ++f) {
      Frame();
      bool running = false;
      for (Player& p : players) {
        if (p.session->Over())
          p.meeting->Service();
        else
          running = p.session->Step() || running;
      }
      if (!running) return true;
    }
    return false;
  }

  // The last messages (finish events, race times) go out before the players stop.
  void Settle() {
    for (int f = 0; f < 100; ++f) {
      Frame();
      for (Player& p : players) p.meeting->Service();
    }
  }

  std::vector<ClientView> Views() {
    std::vector<ClientView> views;
    for (Player& p : players) {
      ClientView view;
      view.error = p.session->Error();
      for (const scenes::CarStanding& car : p.session->Snapshot().cars) {
        view.places.push_back(car.name);
        view.times[car.name] = car.totalTime;
        view.finished[car.name] = car.finished;
        view.driftPoints[car.name] = car.driftPoints;
      }
      views.push_back(std::move(view));
    }
    return views;
  }

  nettest::NetWorld net;
  std::vector<Player> players;

 private:
  static net::LinkConditions Link(const Grid& grid) {
    net::LinkConditions link;
    link.delayMs = grid.roundTripMs / 2;
    link.jitterMs = grid.jitterMs;
    link.loss = grid.loss;
    return link;
  }
  static relay::RelayConfig Unbounded() {
    relay::RelayConfig config;
    config.messagesPerSecond = 1e9;  // the players stream at the game's pace, not the wall's
    config.messageBurst = 1e9;
    return config;
  }
};

std::vector<ClientView> RaceOnce(const Grid& grid, std::uint32_t seed, const std::string& track = "") {
  OnlineRoom room(grid, seed, track);
  EXPECT_TRUE(room.Meet());
  EXPECT_TRUE(room.Race());
  room.Settle();
  return room.Views();
}

// The relay goes away mid-race: each headless player (no main menu to go back to) says so in
// one warning line, logs no error, and its race ends with the cause.
TEST(OnlineLoss, ALostRelayEndsEachRaceWithOneLineAndTheCause) {
  OnlineRoom room({0.0, 50, 0}, 5);
  ASSERT_TRUE(room.Meet());
  room.Race(2000);  // 40 s: the countdown and some racing
  engine::LogCapture log;
  room.net.server.reset();
  room.net.serverHost.reset();
  EXPECT_TRUE(room.Race(1000));  // the clients' time-outs come within 20 s
  for (const Player& p : room.players) EXPECT_NE(p.session->Error().find("lost the connection"), std::string::npos);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  int lines = 0;
  for (const engine::LogLine& line : log.Lines())
    if (line.text.find("Online race: connection lost") != std::string::npos) {
      ++lines;
      EXPECT_NE(line.text.find("no main menu"), std::string::npos) << line.text;
    }
  EXPECT_EQ(lines, kPlayers);
}

void ExpectAgreement(const std::vector<ClientView>& views, bool drift) {
  ASSERT_EQ(views.size(), static_cast<std::size_t>(kPlayers));
  const ClientView& first = views.front();
  EXPECT_EQ(first.places.size(), static_cast<std::size_t>(kPlayers));
  for (const auto& [name, done] : first.finished) EXPECT_TRUE(done) << name << " did not finish";
  for (const ClientView& view : views) {
    EXPECT_EQ(view.error, "");
    EXPECT_EQ(view.places, first.places);
    EXPECT_EQ(view.finished, first.finished);
    if (drift)
      EXPECT_EQ(view.driftPoints, first.driftPoints);
    else
      EXPECT_EQ(view.times, first.times);
  }
  if (drift) {
    float most = 0.0f;
    for (const auto& [name, points] : first.driftPoints) most = std::max(most, points);
    EXPECT_GT(most, 0.0f);
  }
}

TEST(OnlineGrid, EveryRaceFinishesAndEveryClientAgrees) {
  std::uint32_t seed = 1;
  for (const double loss : {0.0, 0.05, 0.10})
    for (const std::uint32_t roundTrip : {50u, 150u, 300u})
      for (const std::uint32_t jitter : {0u, 20u}) {
        SCOPED_TRACE(fmt::format("loss {0} %, round trip {1} ms, jitter {2} ms", loss * 100.0, roundTrip, jitter));
        ExpectAgreement(RaceOnce({loss, roundTrip, jitter}, seed++), false);
      }
}

// The drift regime ranks by the owners' drift points: the clients agree on them as well.
TEST(OnlineGrid, DriftRacesAgreeOnDriftPointsOnACleanAndABadLink) {
  ExpectAgreement(RaceOnce({0.0, 50, 0}, 21, "DriftPark"), true);
  ExpectAgreement(RaceOnce({0.10, 300, 20}, 22, "DriftPark"), true);
}

}  // namespace
