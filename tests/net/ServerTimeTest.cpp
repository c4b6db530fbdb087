// The client's estimate of the server's time, against a server that answers pings as the test
// says: its clock runs a fixed amount ahead of the client's, and each pong can be held back
// (a slow or resent way home) and stamped at any moment while it waits.

#include "platform/net/Client.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/net/ServerClock.h"
#include "platform/net/Wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr std::int64_t kServerAhead = 7'000'000;  // ms the server's clock reads ahead of the client's
constexpr std::uint32_t kOneWayMs = 40;

class PingServer {
 public:
  // How one pong goes: held `holdMs` before it is sent, stamped `stampAtMs` into the hold.
  struct Answer {
    std::uint64_t holdMs = 0;
    std::uint64_t stampAtMs = 0;
  };

  explicit PingServer(net::MemoryNetwork& network) : m_Network(network), m_Host(network.Listen("eu")) {}

  std::function<Answer()> plan = [] { return Answer{}; };
  std::int64_t serverAhead = kServerAhead;

  void Service() {
    const std::uint64_t now = m_Network.Clock().NowMs();
    std::vector<net::TransportEvent> events;
    m_Host->Poll(events);
    for (const auto& e : events) {
      if (e.kind != net::TransportEvent::Kind::Received) continue;
      net::MessageReader r(e.data);
      if (!r.Ok()) continue;
      if (r.Code() == net::Op::Hello) {
        m_Host->Send(e.peer, net::Channel::Reliable, net::MessageWriter(net::Op::Welcome, 1).Int(ServerTime(now)).Take());
      } else if (r.Code() == net::Op::Ping) {
        const Answer a = plan();
        m_Waiting.push_back({e.peer, r.Int(0, INT64_MAX), now + a.holdMs, ServerTime(now + a.stampAtMs)});
      }
    }
    while (!m_Waiting.empty() && m_Waiting.front().sendAt <= now) {
      const Pong& p = m_Waiting.front();
      m_Host->Send(p.peer, net::Channel::Reliable, net::MessageWriter(net::Op::Pong, 2).Int(p.clientTime).Int(p.stamp).Take());
      m_Waiting.pop_front();
    }
    m_Host->Flush();
  }

 private:
  struct Pong {
    net::PeerId peer;
    std::int64_t clientTime;
    std::uint64_t sendAt;
    std::int64_t stamp;
  };
  std::int64_t ServerTime(std::uint64_t localMs) const { return static_cast<std::int64_t>(localMs) + serverAhead; }

  net::MemoryNetwork& m_Network;
  std::unique_ptr<net::Transport> m_Host;
  std::deque<Pong> m_Waiting;  // in the order they go out
};

class ServerTimeEstimate : public ::testing::Test {
 protected:
  ServerTimeEstimate() : network(Link(), 3), server(network), client(network.Clock(), [this] { return network.CreateClient(); }) {
    net::ConnectionSettings settings;
    settings.regions = {{"eu", "eu"}};
    settings.pingIntervalMs = 200;
    client.Connect(settings);
    for (int i = 0; i < 200 && !client.IsConnectedAndReady(); ++i) Step();
  }
  static net::LinkConditions Link() {
    net::LinkConditions link;
    link.delayMs = kOneWayMs;
    return link;
  }
  void Step() {
    network.Advance(5);
    server.Service();
    client.Service();
  }
  void Run(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += 5) Step();
  }
  // The estimate minus the server's true time, ms.
  std::int64_t Error() {
    return static_cast<std::int64_t>(client.ServerTimeMs()) -
           (static_cast<std::int64_t>(network.Clock().NowMs()) + server.serverAhead);
  }

  net::MemoryNetwork network;
  PingServer server;
  net::Client client;
};

TEST_F(ServerTimeEstimate, EvenWaysGiveTheServersTimeAndASlowWayHomeDoesNotMoveIt) {
  ASSERT_TRUE(client.IsConnectedAndReady());
  Run(1000);
  EXPECT_LE(std::abs(Error()), 5);
  // Every fourth pong is held 120 ms after being stamped, as a pong lost and sent again is:
  // the midpoint of its round trip is 60 ms off.
  int pongs = 0;
  server.plan = [&pongs] { return PingServer::Answer{++pongs % 4 == 0 ? 120u : 0u, 0}; };
  std::int64_t worst = 0;
  for (int i = 0; i < 40; ++i) {
    Run(100);
    worst = std::max(worst, std::abs(Error()));
  }
  EXPECT_GE(pongs, 12);
  EXPECT_LE(worst, 5);
}

TEST_F(ServerTimeEstimate, JitterAveragesOut) {
  ASSERT_TRUE(client.IsConnectedAndReady());
  // Each pong waits up to 40 ms and is stamped anywhere in the wait: a single pong's midpoint
  // can be 20 ms off either way.
  std::mt19937 random(9);
  server.plan = [&random] {
    const std::uint64_t hold = random() % 41;
    return PingServer::Answer{hold, random() % (hold + 1)};
  };
  Run(4000);
  std::int64_t worst = 0;
  for (int i = 0; i < 40; ++i) {
    Run(200);
    worst = std::max(worst, std::abs(Error()));
  }
  // Taken pong by pong the estimate would wander over most of those 20 ms.
  EXPECT_LE(worst, 6);
}

TEST_F(ServerTimeEstimate, AnEstimateAPongProvesWrongIsCorrectedAtOnce) {
  ASSERT_TRUE(client.IsConnectedAndReady());
  Run(1000);
  server.serverAhead += 3000;  // the server's clock is set forward
  Run(300);                     // one pong later
  EXPECT_LE(std::abs(Error()), 2 * static_cast<std::int64_t>(kOneWayMs));
  Run(2000);
  EXPECT_LE(std::abs(Error()), 5);
}

// On a relay the client was sent to, the Welcome only bounds the estimate: kept where the relay's
// stamp allows it (relays sharing one clock), moved no further than needed where it does not.
TEST(ServerClockAfterMove, KeepsAnEstimateTheWelcomeAllowsAndMovesOneItDisproves) {
  struct Case {
    const char* what;
    std::int64_t stamp;        // the new relay's Welcome, for a Hello sent at 1100 and answered at 1140
    std::uint64_t expectedAt;  // the estimate at 1140
  };
  for (const Case& c : {Case{"the same clock", 10'120, 10'140}, Case{"a clock 3 s ahead", 13'120, 13'120},
                        Case{"a clock 3 s behind", 7'120, 7'160}}) {
    net::ServerClock clock;
    clock.OnWelcome(10'000, 1'000);  // server time runs 9 s ahead of the local clock
    clock.OnWelcomeAfterMove(c.stamp, 1'100, 1'140);
    EXPECT_EQ(clock.ServerTimeMs(1'140), c.expectedAt) << c.what;
  }
}

}  // namespace
