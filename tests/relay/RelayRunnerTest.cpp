/*
 * Runs whole relays on a background thread, as a server process would, and ends them through a
 * shared atomic flag. One test starts and stops a single relay, one checks which combinations of
 * options are accepted, and one lets real ENet clients move between two workers that share a Redis
 * directory. In both running tests the thread must be joined before its result is read.
 */
#include "server/relay/RelayRunner.h"

#include "net/NetFixture.h"
#include "platform/net/EnetTransport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(RelayRunner, ServesUntilAskedToStop) {
  relay::RelayConfig config;
  config.port = 0;  // any free port
  config.maxClients = 8;
  std::atomic<bool> stop{false};
  bool result = false;
  std::thread runner([&] { result = relay::RunRelay(config, stop); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  // The join comes before the read of result, a plain bool that the other thread writes; joining
  // makes that write visible here.
  runner.join();
  EXPECT_TRUE(result);
}

TEST(RelayRunner, RefusesOptionsThatCannotWork) {
  relay::RelayRunOptions options;
  EXPECT_EQ(options.Check(), "");
  options.workers = 2;  // workers share their lobby through a directory
  EXPECT_NE(options.Check(), "");
  relay::DirectorySettings directory;
  directory.redis = "redis://127.0.0.1:6379";
  directory.publicAddress = "10.0.0.2:65535";
  options.directory = directory;
  EXPECT_NE(options.Check(), "");  // the second worker's port would be 65536
  options.directory->publicAddress = "10.0.0.2:7781";
  EXPECT_EQ(options.Check(), "");
  options.workers = 0;
  EXPECT_NE(options.Check(), "");
}

// Two workers of one process behind one lobby, over real ENet: the second room goes to the
// idle worker and its creator is moved there; a third player finds it from the first worker.
TEST(RelayRunner, WorkersShareOneDirectoryAndClientsMoveBetweenThem) {
  if (const std::string why = nettest::SharedRedis().Unavailable(); !why.empty()) GTEST_SKIP() << why;
  relay::RelayRunOptions options;
  // Port 0 would not do here, since the test has to know both addresses: the second worker is
  // expected at the first one's port plus one, so 6000 would give 6001.
  options.config.port = static_cast<std::uint16_t>(testsupport::FreeTcpPort());
  options.config.statusIntervalMs = 0;
  options.workers = 2;
  relay::DirectorySettings directory = nettest::DirectoryFor("127.0.0.1:" + std::to_string(options.config.port), "workers:");
  options.directory = directory;
  ASSERT_EQ(options.Check(), "");
  std::atomic<bool> stop{false};
  bool result = false;
  std::thread runner([&] { result = relay::RunRelays(options, stop); });

  net::SteadyClock clock;
  std::vector<std::unique_ptr<nettest::TestClient>> players;
  // The clients make progress only when serviced, so waiting means polling them in real time, for
  // up to 10 seconds. The last call to pred catches a condition met by the final round.
  auto pump = [&](const std::function<bool()>& pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (pred()) return true;
      for (auto& p : players) p->client.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
  };
  net::ConnectionSettings settings;
  settings.regions = {{"local", directory.publicAddress}};
  for (const char* nick : {"Ann", "Bob", "Cid"}) {
    players.push_back(std::make_unique<nettest::TestClient>(clock, [] { return net::EnetTransport::CreateClient(); }));
    players.back()->client.SetNickName(nick);
    players.back()->client.Connect(settings);
  }
  auto& ann = players[0]->client;
  auto& bob = players[1]->client;
  auto& cid = players[2]->client;
  ASSERT_TRUE(pump([&] { return ann.IsConnectedAndReady() && bob.IsConnectedAndReady() && cid.IsConnectedAndReady(); }));
  ann.CreateRoom("one", {});
  ASSERT_TRUE(pump([&] { return ann.InRoom(); }));
  bob.CreateRoom("two", {});
  ASSERT_TRUE(pump([&] { return bob.InRoom(); }));
  // The reader uses the workers' "workers:" prefix, so it looks up the same rooms, but has an
  // address of its own.
  relay::RedisDirectory reader(nettest::DirectoryFor("reader:1", "workers:"));
  EXPECT_EQ(reader.Locate("one").value_or("?"), directory.publicAddress);
  EXPECT_EQ(reader.Locate("two").value_or("?"), "127.0.0.1:" + std::to_string(options.config.port + 1));

  cid.JoinLobby();
  ASSERT_TRUE(pump([&] { return cid.InLobby() && cid.RoomList().size() == 2; }));
  cid.JoinRoom("two");
  ASSERT_TRUE(pump([&] { return cid.InRoom() && bob.CurrentRoom()->PlayerCount() == 2; }));
  // Each event appears once, so Cid's move to the worker that holds "two" did not show up as a
  // second "master" or "lobby".
  EXPECT_EQ(players[2]->rec.log, (std::vector<std::string>{"master", "lobby", "joined"}));

  stop = true;
  runner.join();
  EXPECT_TRUE(result);
}

}  // namespace
