// The client and the relay over real ENet on loopback.

#include "net/NetFixture.h"
#include "platform/net/EnetTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// One thread runs the relay and both clients, so nothing moves unless pump is called. Each step
// waits for its effect on the other side before the next begins, since a join needs the room and a
// state needs the view.
TEST(Enet, RoomFlowOverLoopback) {
  net::SteadyClock clock;
  // Port 0 lets the system pick a free port; the address below is built from the port actually
  // bound.
  auto serverHost = net::EnetTransport::Listen(0, 16);
  ASSERT_NE(serverHost, nullptr);
  relay::RelayServer server(*serverHost, clock);
  const std::string address = "127.0.0.1:" + std::to_string(serverHost->Port());

  std::vector<std::unique_ptr<nettest::TestClient>> players;
  // The predicate is tested before each pass and once more after the deadline, so a condition met
  // by the very last pass still counts.
  auto pump = [&](const std::function<bool()>& pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      if (pred()) return true;
      server.Service(1);
      for (auto& p : players) p->client.Service();
    }
    return pred();
  };
  net::ConnectionSettings settings;
  settings.regions = {{"local", address}};
  for (const char* nick : {"Ann", "Bob"}) {
    players.push_back(
        std::make_unique<nettest::TestClient>(clock, [] { return net::EnetTransport::CreateClient(); }));
    players.back()->client.SetNickName(nick);
    players.back()->client.Connect(settings);
  }
  auto& ann = players[0]->client;
  auto& bob = players[1]->client;
  ASSERT_TRUE(pump([&] { return ann.IsConnectedAndReady() && bob.IsConnectedAndReady(); }));
  ann.CreateRoom("room", {});
  ASSERT_TRUE(pump([&] { return ann.InRoom(); }));
  bob.JoinRoom("room");
  ASSERT_TRUE(pump([&] { return bob.InRoom(); }));

  bob.SetPlayerProperties({{"ir", true}});
  // Ann created the room and Bob joined second, so Bob is player 2. The first half of the
  // condition guards the second until Ann has heard of him.
  ASSERT_TRUE(pump([&] { return ann.CurrentRoom()->GetPlayer(2) && ann.CurrentRoom()->GetPlayer(2)->customProperties.Contains("ir"); }));
  net::View* car = ann.Instantiate("Car", {}, {1, 0, 0, 0});
  // Ann owns the view, so her observer writes the stream; the one set on Bob's copy below reads
  // the same single vector.
  car->SetObserver([](net::Stream& s, const net::MessageInfo&) { s.SendNext(net::Vector3(5, 0, 1)); });
  ASSERT_TRUE(pump([&] { return bob.FindView(car->ViewId()) != nullptr; }));
  // Starts at zero, a value Ann never sends, so the wait can end only through a state that has
  // arrived.
  net::Vector3 seen(0.0f);
  bob.FindView(car->ViewId())->SetObserver([&](net::Stream& s, const net::MessageInfo&) { seen = s.ReceiveVector(); });
  ASSERT_TRUE(pump([&] { return seen == net::Vector3(5, 0, 1); }));

  // The receiver group includes the sender, which is why Ann's own record must show the event as
  // well.
  ann.RaiseEvent(1, {}, {net::ReceiverGroup::All});
  ASSERT_TRUE(pump([&] { return !players[1]->rec.events.empty() && !players[0]->rec.events.empty(); }));

  // Master migration and a graceful shutdown over the wire.
  ann.LeaveRoom();
  ASSERT_TRUE(pump([&] { return bob.IsMasterClient(); }));
  server.Shutdown();
  ASSERT_TRUE(pump([&] { return !bob.IsConnected(); }));
  EXPECT_EQ(players[1]->rec.cause, net::DisconnectCause::ServerShutdown);
}

}  // namespace

namespace {

// Works on the bare transport, with no relay between. The host is opened with a 4096-byte bound on
// what it takes in: 4000 bytes pass, 1 MiB does not, and the host's own 200000-byte message still
// goes out because the bound is on incoming data.
TEST(Enet, AMessageLongerThanTheHostTakesIsRefusedAndOurOwnLongOnesStillGo) {
  auto server = net::EnetTransport::Listen(0, 4, 4096);
  auto client = net::EnetTransport::CreateClient();
  ASSERT_TRUE(server && client);
  const net::PeerId toServer = client->Connect("127.0.0.1:" + std::to_string(server->Port()));
  std::vector<net::TransportEvent> atServer, atClient;
  net::PeerId toClient = 0;
  auto pump = [&](const std::function<bool()>& pred, int ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until && !pred()) {
      server->Wait(atServer, 1);
      client->Wait(atClient, 1);
    }
    return pred();
  };
  // Messages are told apart by length alone, so every payload in this test needs a size of its
  // own.
  auto received = [](const std::vector<net::TransportEvent>& events, std::size_t size) {
    for (const auto& e : events)
      if (e.kind == net::TransportEvent::Kind::Received && e.data.size() == size) return true;
    return false;
  };
  // Sending from the server needs its own id for this client, which comes only with the Connected
  // event. Zero stands for not yet known.
  ASSERT_TRUE(pump([&] {
    for (const auto& e : atServer)
      if (e.kind == net::TransportEvent::Kind::Connected) toClient = e.peer;
    return toClient != 0 && !atClient.empty();
  }));
  const std::vector<std::uint8_t> huge(1 << 20, 0x55), fits(4000, 0x66), ours(200000, 0x77);
  // A refused reliable message is never acknowledged: it holds up its sender's own channel
  // until that sender times out, and nobody else's.
  ASSERT_TRUE(client->Send(toServer, net::Channel::Reliable, fits));
  // Send succeeds here although the message will be refused: the bound belongs to the receiving
  // host, and the sender only queues.
  ASSERT_TRUE(client->Send(toServer, net::Channel::Unreliable, huge));
  ASSERT_TRUE(client->Send(toServer, net::Channel::Reliable, huge));
  EXPECT_TRUE(pump([&] { return received(atServer, fits.size()); }));
  // A predicate that cannot hold makes this a plain 300 ms of traffic, time in which the huge
  // messages would show up if they were let through.
  pump([] { return false; }, 300);
  EXPECT_FALSE(received(atServer, huge.size()));
  EXPECT_TRUE(server->Send(toClient, net::Channel::Reliable, ours));
  EXPECT_TRUE(pump([&] { return received(atClient, ours.size()); }));
  EXPECT_EQ(server->PeerHost(toClient), "127.0.0.1");

  // What a client does not take stays queued and is counted; dropping it at once frees it.
  const std::vector<std::uint8_t> chunk(1000, 0x11);
  // The client is not serviced from here on, so it acknowledges nothing. Of the 300000 bytes sent,
  // at least 200000 must still be counted after the flush.
  for (int i = 0; i < 300; ++i) server->Send(toClient, net::Channel::Reliable, chunk);
  server->Flush();
  EXPECT_GE(server->QueuedBytes(toClient), 200u * chunk.size());
  server->DisconnectNow(toClient, 4);
  EXPECT_EQ(server->QueuedBytes(toClient), 0u);
}

}  // namespace

namespace {

// The shared room batch over the wire: each member reads every other member's states, in the
// order sent, and never its own.
TEST(Enet, SharedRoomBatchesCarryEveryOtherMembersStatesInOrder) {
  net::SteadyClock clock;
  auto serverHost = net::EnetTransport::Listen(0, 16);
  ASSERT_NE(serverHost, nullptr);
  relay::RelayConfig config;
  config.batchWindowMs = 10;
  relay::RelayServer server(*serverHost, clock, config);
  net::ConnectionSettings settings;
  settings.regions = {{"local", "127.0.0.1:" + std::to_string(serverHost->Port())}};
  std::vector<std::unique_ptr<nettest::TestClient>> players;
  auto pump = [&](const std::function<bool()>& pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      if (pred()) return true;
      server.Service(1);
      for (auto& p : players) p->client.Service();
    }
    return pred();
  };
  for (const char* nick : {"Ann", "Bob", "Cid"}) {
    players.push_back(std::make_unique<nettest::TestClient>(clock, [] { return net::EnetTransport::CreateClient(); }));
    players.back()->client.SetNickName(nick);
    players.back()->client.Connect(settings);
    // Each player is brought fully into the room before the next one starts, because the first has
    // to create the room that the others join.
    ASSERT_TRUE(pump([&] { return players.back()->client.IsConnectedAndReady(); }));
    if (players.size() == 1) players.back()->client.CreateRoom("room", {});
    else players.back()->client.JoinRoom("room");
    ASSERT_TRUE(pump([&] { return players.back()->client.InRoom(); }));
  }
  std::vector<int> sent(players.size(), 0);
  std::vector<std::int32_t> views;
  for (std::size_t i = 0; i < players.size(); ++i) {
    net::View* car = players[i]->client.Instantiate("Car", {}, {1, 0, 0, 0});
    // The index is captured by value because the loop variable changes, while the counters are
    // shared by reference. Each state carries the next number, so the readers can detect repeats
    // and reordering.
    car->SetObserver([&, i](net::Stream& s, const net::MessageInfo&) {
      if (s.IsWriting()) s.SendNext(++sent[i]);
      else ADD_FAILURE() << "a client read its own state";
    });
    views.push_back(car->ViewId());
  }
  // Every client must know every view before the observers are set, since the loop below uses the
  // result of FindView without a check.
  ASSERT_TRUE(pump([&] {
    for (auto& p : players)
      for (std::int32_t v : views)
        if (!p->client.FindView(v)) return false;
    return true;
  }));
  // received[reader][writer]: the counters in the order they came.
  std::vector<std::vector<std::vector<int>>> received(players.size(), std::vector<std::vector<int>>(players.size()));
  // The diagonal is skipped so that each writer keeps its sending observer, which also reports a
  // state echoed back to its owner.
  for (std::size_t r = 0; r < players.size(); ++r)
    for (std::size_t w = 0; w < players.size(); ++w)
      if (r != w)
        players[r]->client.FindView(views[w])->SetObserver(
            [&, r, w](net::Stream& s, const net::MessageInfo&) { received[r][w].push_back(s.ReceiveInt()); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  pump([&] { return std::chrono::steady_clock::now() >= until; });
  for (std::size_t r = 0; r < players.size(); ++r)
    for (std::size_t w = 0; w < players.size(); ++w) {
      if (r == w) continue;
      const auto& got = received[r][w];
      EXPECT_FALSE(got.empty()) << r << " from " << w;
      // Sorted with no equal neighbours means strictly rising. Gaps are allowed, as states may be
      // lost: 3, 4, 7 passes, while 3, 3 and 4, 3 both fail.
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end()) && std::adjacent_find(got.begin(), got.end()) == got.end())
          << r << " from " << w << ": out of order or twice";
    }
}

}  // namespace
