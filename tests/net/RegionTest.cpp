// Region choice, time and disconnection causes.

#include "net/NetFixture.h"
#include "platform/engine/Log.h"
#include "platform/net/ServerTime.h"

#include <gtest/gtest.h>

namespace {

using nettest::TestClient;

// Runs a client against an in-memory network and checks which region it ends in, how well its
// clock follows the server's, and which cause it reports when a connection ends. The region tests
// use two live relays with different delays plus a third address where nobody listens. Nothing
// moves by itself: Run advances the network clock, then services both relays and the player until
// a condition holds. The time and disconnect tests use the shared NetWorld instead. Member order
// matters here, since the hosts, relays and player are all built from the network declared first.
struct Regions {
  net::MemoryNetwork network;
  std::unique_ptr<net::Transport> euHost = network.Listen("eu-host");
  std::unique_ptr<net::Transport> usHost = network.Listen("us-host");
  relay::RelayServer eu{*euHost, network.Clock()};
  relay::RelayServer us{*usHost, network.Clock()};
  TestClient player{network};

  Regions() {
    network.SetConditionsFor("eu-host", {60, 0});
    network.SetConditionsFor("us-host", {15, 0});
  }
  net::ConnectionSettings Settings(std::string fixed) {
    net::ConnectionSettings s;
    s.regions = {{"eu", "eu-host"}, {"us", "us-host"}, {"asia", "nobody-there"}};
    s.fixedRegion = std::move(fixed);
    return s;
  }
  bool Run(const std::function<bool()>& pred) {
    // At most 1000 steps of 10 ms, so 10 s of network time. The condition is tested before each
    // step, so one that already holds returns without moving the clock.
    for (int i = 0; i < 1000; ++i) {
      if (pred()) return true;
      network.Advance(10);
      eu.Service();
      us.Service();
      player.client.Service();
    }
    return false;
  }
};

TEST(Region, EmptyTokenPicksTheBestPing) {
  Regions r;
  r.player.client.Connect(r.Settings(""));
  ASSERT_TRUE(r.Run([&] { return r.player.client.IsConnectedAndReady(); }));
  EXPECT_EQ(r.player.client.CurrentRegion(), "us");
  EXPECT_EQ(r.us.ClientCount(), 1u);
  EXPECT_TRUE(r.Run([&] { return r.eu.ClientCount() == 0; }));
  EXPECT_TRUE(r.Run([&] { return r.player.client.Ping() > 0; }));
  // The us link delays 15 ms each way, so about 30 ms for the round trip. The tolerance admits 10
  // to 50, which still rules out eu's 120.
  EXPECT_NEAR(r.player.client.Ping(), 30, 20);
}

TEST(Region, FixedTokenConnectsThereAndUnknownTokenFails) {
  Regions r;
  r.player.client.Connect(r.Settings("eu"));
  ASSERT_TRUE(r.Run([&] { return r.player.client.IsConnectedAndReady(); }));
  EXPECT_EQ(r.player.client.CurrentRegion(), "eu");
  EXPECT_EQ(r.eu.ClientCount(), 1u);

  // Has to exist before the Connect below, or the error naming the region would not be captured.
  engine::LogCapture log;
  r.player.client.Connect(r.Settings("mars"));
  ASSERT_TRUE(r.Run([&] { return r.player.rec.cause == net::DisconnectCause::InvalidRegion; }));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "mars"));
  EXPECT_FALSE(r.player.client.IsConnected());
}

TEST(Region, NobodyAnsweringEndsInAConnectFailure) {
  Regions r;
  // This region is in the list, unlike "mars", so the failure comes from the silent address and
  // not from the name.
  r.player.client.Connect(r.Settings("asia"));
  ASSERT_TRUE(r.Run([&] { return !r.player.client.IsConnected(); }));
  EXPECT_EQ(r.player.rec.cause, net::DisconnectCause::ExceptionOnConnect);
}

TEST(ServerTime, IsSharedByClientsAndWrapSafe) {
  nettest::NetWorld world({40, 0});
  // Moves the clock well off zero first, so a client that counted from its own connect would miss
  // the server's time.
  world.network.Advance(123456);
  TestClient& a = world.AddClient("A");
  TestClient& b = world.AddClient("B");
  world.Run(3000);
  EXPECT_NEAR(static_cast<double>(a.client.ServerTimeMs()), static_cast<double>(world.server->ServerTimeMs()), 2.0);
  EXPECT_NEAR(static_cast<double>(a.client.ServerTimeMs()), static_cast<double>(b.client.ServerTimeMs()), 2.0);

  EXPECT_EQ(net::StampDifferenceMs(2u, 0xFFFFFFFEu), 4);
  // The stamp lies just before the 32-bit wrap and the reference just after it: the nearest match
  // is 32 ms back, not almost a full turn ahead.
  EXPECT_EQ(net::WidenStamp(0xFFFFFFF0u, 0x100000010ull), 0xFFFFFFF0ull);
  EXPECT_EQ(net::WidenStamp16(0xFFF0, 0x10010), 0xFFF0u);
  // The opposite case: the reference is just below a 16-bit wrap, so the stamp belongs 32 ms
  // ahead, in the next turn.
  EXPECT_EQ(net::WidenStamp16(0x0010, 0x1FFF0), 0x20010u);
}

TEST(Disconnect, ByClientLogicAndByServerLoss) {
  nettest::NetWorld world;
  TestClient& a = world.AddClient("A");
  a.client.Disconnect();
  world.Step();
  EXPECT_EQ(a.rec.cause, net::DisconnectCause::DisconnectByClientLogic);
  ASSERT_TRUE(world.RunUntil([&] { return world.server->ClientCount() == 0; }));

  a.client.Connect(world.Settings());
  ASSERT_TRUE(world.RunUntil([&] { return a.client.IsConnectedAndReady(); }));
  world.server.reset();
  world.serverHost.reset();  // the server vanishes without a word
  // No goodbye arrives, so the client can notice only by the silence; hence the longer limit of 30
  // s.
  ASSERT_TRUE(world.RunUntil([&] { return !a.client.IsConnected(); }, 30000));
  EXPECT_EQ(a.rec.cause, net::DisconnectCause::ClientTimeout);
}

}  // namespace

namespace {

TEST(Region, ReconnectingWhileConnectedEndsInTheNewRegion) {
  Regions r;
  r.player.client.Connect(r.Settings("eu"));
  ASSERT_TRUE(r.Run([&] { return r.player.client.IsConnectedAndReady(); }));
  r.player.client.Connect(r.Settings("us"));  // as the server choice does, without waiting
  // Run tests this before its first step, so Connect must drop the old ready state at once;
  // otherwise the region check below would still see eu.
  ASSERT_TRUE(r.Run([&] { return r.player.client.IsConnectedAndReady(); }));
  EXPECT_EQ(r.player.client.CurrentRegion(), "us");
  EXPECT_EQ(r.player.rec.cause, net::DisconnectCause::DisconnectByClientLogic);
  EXPECT_TRUE(r.Run([&] { return r.eu.ClientCount() == 0 && r.us.ClientCount() == 1; }));
  int disconnects = 0;
  for (const auto& l : r.player.rec.log) disconnects += l == "disconnected" ? 1 : 0;
  // The old connection's end is reported once, neither swallowed by the new Connect nor repeated.
  EXPECT_EQ(disconnects, 1);
}

}  // namespace
