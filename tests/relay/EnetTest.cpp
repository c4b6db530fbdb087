// The client and the relay over real ENet on loopback.

#include "net/NetFixture.h"
#include "platform/net/EnetTransport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Enet, RoomFlowOverLoopback) {
  net::SteadyClock clock;
  auto serverHost = net::EnetTransport::Listen(0, 16);
  ASSERT_NE(serverHost, nullptr);
  relay::RelayServer server(*serverHost, clock);
  const std::string address = "127.0.0.1:" + std::to_string(serverHost->Port());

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
  ASSERT_TRUE(pump([&] { return ann.CurrentRoom()->GetPlayer(2) && ann.CurrentRoom()->GetPlayer(2)->customProperties.Contains("ir"); }));
  net::View* car = ann.Instantiate("Car", {}, {1, 0, 0, 0});
  car->SetObserver([](net::Stream& s, const net::MessageInfo&) { s.SendNext(net::Vector3(5, 0, 1)); });
  ASSERT_TRUE(pump([&] { return bob.FindView(car->ViewId()) != nullptr; }));
  net::Vector3 seen(0.0f);
  bob.FindView(car->ViewId())->SetObserver([&](net::Stream& s, const net::MessageInfo&) { seen = s.ReceiveVector(); });
  ASSERT_TRUE(pump([&] { return seen == net::Vector3(5, 0, 1); }));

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
