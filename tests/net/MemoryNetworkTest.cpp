// The in-memory network keeps the transport contract under delay, jitter, loss and reordering.

#include "platform/net/MemoryNetwork.h"

#include <gtest/gtest.h>

namespace {

struct Pair {
  net::MemoryNetwork network;
  std::unique_ptr<net::Transport> server;
  std::unique_ptr<net::Transport> client;
  net::PeerId toServer = 0;
  net::PeerId toClient = 0;

  explicit Pair(net::LinkConditions c) : network(c, 3) {
    server = network.Listen("s");
    client = network.CreateClient();
    toServer = client->Connect("s");
    std::vector<net::TransportEvent> events;
    bool clientConnected = false;
    // Both ends have to report the connection, since each learns of it through its own Poll. The
    // loop gives up after 1000 rounds of 5 ms, and a toClient still 0 then means the server saw no
    // client.
    for (int i = 0; i < 1000 && !(toClient && clientConnected); ++i) {
      network.Advance(5);
      server->Poll(events);
      for (auto& e : events)
        if (e.kind == net::TransportEvent::Kind::Connected) toClient = e.peer;
      events.clear();
      client->Poll(events);
      for (auto& e : events)
        if (e.kind == net::TransportEvent::Kind::Connected) clientConnected = true;
      events.clear();
    }
  }

  // The server alone is polled, and its events pile up in the order they came over the whole
  // period. The first byte stands for the message; at throws if a message is empty.
  std::vector<int> Receive(std::uint64_t ms) {
    std::vector<int> got;
    std::vector<net::TransportEvent> events;
    for (std::uint64_t t = 0; t < ms; t += 5) {
      network.Advance(5);
      server->Poll(events);
    }
    for (auto& e : events)
      if (e.kind == net::TransportEvent::Kind::Received) got.push_back(e.data.at(0));
    return got;
  }
};

const net::LinkConditions kBad{100, 40, 0.2, 0.3};

TEST(MemoryNetwork, ReliableMessagesArriveOnceAndInOrderDespiteLoss) {
  Pair p(kBad);
  ASSERT_NE(p.toClient, 0u);
  // The payload is the sending number, so both loss and order can be read off the bytes received.
  for (std::uint8_t i = 0; i < 100; ++i) {
    const std::uint8_t byte[1] = {i};
    ASSERT_TRUE(p.client->Send(p.toServer, net::Channel::Reliable, byte));
    p.network.Advance(1);
  }
  const auto got = p.Receive(20000);
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
}

TEST(MemoryNetwork, UnreliableMessagesAreLostButNeverArriveOlderThanOneDelivered) {
  Pair p(kBad);
  for (std::uint8_t i = 0; i < 100; ++i) {
    const std::uint8_t byte[1] = {i};
    p.client->Send(p.toServer, net::Channel::Unreliable, byte);
    p.network.Advance(1);
  }
  const auto got = p.Receive(5000);
  EXPECT_LT(got.size(), 100u);
  EXPECT_GT(got.size(), 5u);
  // A strict rise rules out duplicates as well as late arrivals: 3, 5, 5 fails just as 3, 5, 4
  // does.
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_GT(got[i], got[i - 1]);
}

TEST(MemoryNetwork, DisconnectFollowsQueuedMessagesAndAVanishedHostTimesOut) {
  Pair p(net::LinkConditions{50, 0, 0.0, 0.0, 0, 1000});
  const std::uint8_t byte[1] = {9};
  p.client->Send(p.toServer, net::Channel::Reliable, byte);
  // Called before any time passes, so the message is still under way when the client disconnects.
  // The server has to get it first and the reason 42 after it.
  p.client->Disconnect(p.toServer, 42);
  std::vector<net::TransportEvent> events;
  p.network.Advance(200);
  p.server->Poll(events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, net::TransportEvent::Kind::Received);
  EXPECT_EQ(events[1].kind, net::TransportEvent::Kind::Disconnected);
  EXPECT_EQ(events[1].reason, 42u);

  auto other = p.network.CreateClient();
  other->Connect("s");
  events.clear();
  p.network.Advance(200);
  p.server->Poll(events);
  other.reset();  // gone without a word
  events.clear();
  // After 500 ms of silence the server reports nothing; 600 more make 1100, and then exactly one
  // event is expected, the timeout.
  p.network.Advance(500);
  p.server->Poll(events);
  EXPECT_TRUE(events.empty());
  p.network.Advance(600);
  p.server->Poll(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].reason, net::kTimeoutReason);
}

}  // namespace
