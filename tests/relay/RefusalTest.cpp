// Everything the relay refuses or drops, and that a dropped sender leaves the room going.

#include "net/NetFixture.h"
#include "platform/net/StateCodec.h"

#include <gtest/gtest.h>

namespace {

using net::MessageWriter;
using net::Op;
using nettest::NetWorld;
using nettest::RawPeer;
using nettest::TestClient;

// Each test starts with Ann as creator and actor 1 and Bob as actor 2 in "room", which holds three
// players, so one place is left for a raw peer or a third client. The tests rely on these numbers:
// CloseConnection(2) means Bob.
class Refusals : public ::testing::Test {
 protected:
  NetWorld world;
  TestClient* ann = nullptr;
  TestClient* bob = nullptr;

  void SetUp() override {
    ann = &world.AddClient("Ann");
    bob = &world.AddClient("Bob");
    net::RoomOptions options;
    options.maxPlayers = 3;
    ann->client.CreateRoom("room", options);
    ASSERT_TRUE(world.RunUntil([&] { return ann->client.InRoom(); }));
    bob->client.JoinRoom("room");
    ASSERT_TRUE(world.RunUntil([&] { return bob->client.InRoom(); }));
  }

  // A raw peer that joined "room" as actor 3.
  std::unique_ptr<RawPeer> JoinRaw() {
    auto raw = std::make_unique<RawPeer>(world);
    raw->Hello();
    raw->Send(MessageWriter(Op::JoinRoom, 1).String("room").Take());
    EXPECT_TRUE(world.RunUntil([&] { return raw->Count(Op::Joined) == 1; }));
    return raw;
  }

  // Searches from the newest message back, so older refusals don't hide the latest one; Ok means
  // that no OpFailed was found.
  net::ErrorCode LastFailure(const RawPeer& raw) {
    for (auto it = raw.received.rbegin(); it != raw.received.rend(); ++it) {
      net::MessageReader r(*it);
      if (r.Code() != Op::OpFailed) continue;
      // The error code is the second field, and the reader takes fields in order, so the first one
      // is read and discarded.
      r.Int(0, 255);
      return static_cast<net::ErrorCode>(r.Int(INT16_MIN, INT16_MAX));
    }
    return net::ErrorCode::Ok;
  }
};

// The raw peer is actor 3, neither the master nor the owner of Ann's car, so each case must be
// answered with its own error code. The checks after the loop look at Ann's and Bob's clients,
// because an error code alone doesn't show that the change was held back.
TEST_F(Refusals, InRoomOperationsNeedTheRightPlayer) {
  auto raw = JoinRaw();
  ASSERT_TRUE(world.RunUntil([&] { return ann->client.CurrentRoom()->PlayerCount() == 3; }));
  const net::View* annCar = ann->client.Instantiate("Car", {}, {1, 0, 0, 0});
  world.Run(200);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> message;
    net::ErrorCode expected;
  };
  const Case cases[] = {
      {"another player's properties", MessageWriter(Op::SetPlayerProperties, 2).Int(1).Table({{"ir", true}}).Take(),
       net::ErrorCode::NotAllowed},
      {"room properties, not master", MessageWriter(Op::SetRoomProperties, 1).Table({{"tn", "x"}}).Take(),
       net::ErrorCode::NotMaster},
      {"openness, not master", MessageWriter(Op::SetRoomState, 2).Bool(false).Bool(false).Take(),
       net::ErrorCode::NotMaster},
      {"closing a connection, not master", MessageWriter(Op::CloseConnection, 1).Int(2).Take(),
       net::ErrorCode::NotMaster},
      {"remote call on another's view",
       MessageWriter(Op::Rpc, 4).Int(annCar->ViewId()).String("RPCOnFinishRace").Int(0).Values({1.0f}).Take(),
       net::ErrorCode::NotOwner},
      {"destroying another's view", MessageWriter(Op::Destroy, 1).Int(annCar->ViewId()).Take(), net::ErrorCode::NotOwner},
      {"creating with another's view id",
       MessageWriter(Op::Instantiate, 6).Int(annCar->ViewId() + 1).String("Car").Val(net::Vector3(0.0f))
           .Val(net::Quaternion(1, 0, 0, 0)).Int(0).Values({}).Take(),
       net::ErrorCode::NotOwner},
  };
  for (const Case& c : cases) {
    raw->Send(c.message);
    world.Run(100);
    EXPECT_EQ(LastFailure(*raw), c.expected) << c.what;
    // Without this, a case that got no answer could pass on the previous one's code; three
    // NotMaster cases stand in a row.
    raw->received.clear();
  }
  EXPECT_FALSE(raw->disconnected);  // refusals are answers, not drops
  EXPECT_EQ(ann->client.CurrentRoom()->customProperties.Size(), 0u);
  EXPECT_TRUE(ann->rec.playerChanges.empty());
  EXPECT_TRUE(ann->client.CurrentRoom()->isOpen);
  EXPECT_NE(ann->client.FindView(annCar->ViewId()), nullptr);
  EXPECT_EQ(bob->client.FindView(annCar->ViewId() + 1), nullptr);
}

TEST_F(Refusals, StateFromANonOwnerIsNeverRelayed) {
  auto raw = JoinRaw();
  net::View* annCar = ann->client.Instantiate("Car", {}, {1, 0, 0, 0});
  ASSERT_TRUE(world.RunUntil([&] { return bob->client.FindView(annCar->ViewId()); }));
  int states = 0;
  bob->client.FindView(annCar->ViewId())->SetObserver([&](net::Stream&, const net::MessageInfo&) { ++states; });
  const auto body = net::EncodeState({annCar->ViewId(), 0, {net::Value(1.0f)}});
  // The channel matters: a State on the reliable one gets its sender dropped, which is a different
  // outcome from a refusal.
  for (int i = 0; i < 5; ++i) raw->Send(MessageWriter(Op::State, 1).Bin(body).Take(), net::Channel::Unreliable);
  world.Run(500);
  EXPECT_EQ(states, 0);
  // Zero states at Bob would also result if nothing had arrived; the counter shows that the five
  // messages reached the relay and were turned down there.
  EXPECT_GE(world.server->Stats().refused, 5u);
}

TEST_F(Refusals, FullClosedAndMissingRoomsAreRefused) {
  TestClient& cid = world.AddClient("Cid");
  TestClient& dan = world.AddClient("Dan");
  cid.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return cid.client.InRoom(); }));
  dan.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return !dan.rec.failures.empty(); }));
  EXPECT_EQ(dan.rec.failures.back().second, net::ErrorCode::RoomFull);
  dan.client.JoinRoom("nowhere");
  // Failures pile up in the record, so waiting for an exact count makes sure that back() is the
  // new answer and not the earlier RoomFull.
  ASSERT_TRUE(world.RunUntil([&] { return dan.rec.failures.size() == 2; }));
  EXPECT_EQ(dan.rec.failures.back().second, net::ErrorCode::RoomNotFound);
  dan.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return dan.rec.failures.size() == 3; }));
  EXPECT_EQ(dan.rec.failures.back(), std::make_pair(Op::CreateRoom, net::ErrorCode::RoomExists));
  EXPECT_TRUE(dan.client.InLobby());
}

TEST_F(Refusals, MalformedOversizedOrOutOfPlaceMessagesDropOnlyTheSender) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> message;
    bool joinFirst;
  };
  std::vector<std::uint8_t> oversized = MessageWriter(Op::SetNickName, 1).String(std::string(200, 'x')).Take();
  oversized.resize(5000, 0);
  // joinFirst is false for RaiseEvent because that case is about being outside a room, and true
  // for the last two, so that being outside a room can't be the reason for their drop.
  const Case cases[] = {
      {"not msgpack", {0xC1, 0xC1, 0xC1}, false},
      {"wrong field type", MessageWriter(Op::JoinRoom, 1).Int(5).Take(), false},
      {"extra field", MessageWriter(Op::JoinLobby, 1).Int(5).Take(), false},
      {"oversized", oversized, false},
      {"in-room operation outside a room", MessageWriter(Op::RaiseEvent, 4).Int(0).Values({}).Int(0).Int(0).Take(), false},
      {"server-to-client code", MessageWriter(Op::Welcome, 1).Int(0).Take(), true},
      {"truncated state", MessageWriter(Op::State, 1).Bin(std::vector<std::uint8_t>{0x80}).Take(), true},
  };
  for (const Case& c : cases) {
    auto raw = c.joinFirst ? JoinRaw() : std::make_unique<RawPeer>(world);
    if (!c.joinFirst) raw->Hello();
    // States belong on the unreliable channel; sent reliably, this one would be dropped for its
    // channel and the truncated body would go untested. The comparison goes through std::string
    // because two const char* would be compared by address.
    raw->Send(c.message, c.what == std::string("truncated state") ? net::Channel::Unreliable : net::Channel::Reliable);
    EXPECT_TRUE(world.RunUntil([&] { return raw->disconnected; }, 2000)) << c.what;
    EXPECT_EQ(raw->reason, static_cast<std::uint32_t>(net::DisconnectReason::ProtocolViolation)) << c.what;
    world.extraServices.clear();
  }
  // The room and its players go on.
  ann->client.RaiseEvent(1, {}, {net::ReceiverGroup::All});
  ASSERT_TRUE(world.RunUntil([&] { return !bob->rec.events.empty(); }));
  EXPECT_EQ(ann->client.CurrentRoom()->PlayerCount(), 2);
}

// Ann created the room and is its master. Bob's attempt fails in his own client, while Ann's goes
// through the relay, and Bob must then learn that the server decided to disconnect him.
TEST_F(Refusals, OnlyTheMasterClosesAnotherConnection) {
  EXPECT_FALSE(bob->client.CloseConnection(1));  // refused locally
  ann->client.CloseConnection(2);
  ASSERT_TRUE(world.RunUntil([&] { return !bob->client.IsConnected(); }));
  EXPECT_EQ(bob->rec.cause, net::DisconnectCause::DisconnectByServerLogic);
  ASSERT_TRUE(world.RunUntil([&] { return ann->client.CurrentRoom()->PlayerCount() == 1; }));
}

// Two limits are met in turn. The client limit of 2 is filled by a and b, so c is turned away
// before saying hello; then a goes over the message rate while b, on the same relay, stays
// connected.
TEST(Relay, FloodsAndTooManyClientsAreRefused) {
  relay::RelayConfig config;
  config.maxClients = 2;
  config.messagesPerSecond = 10;
  config.messageBurst = 20;
  NetWorld world({}, config);
  RawPeer a(world), b(world), c(world);
  world.Run(100);
  EXPECT_TRUE(c.disconnected);
  EXPECT_EQ(c.reason, static_cast<std::uint32_t>(net::DisconnectReason::MaxCcuReached));
  a.Hello();
  // Fifty pings are queued with no step between them. The burst allows 20 and the rate adds about
  // 10 in the 1000 ms wait, so an allowance of some 30 must run out.
  for (int i = 0; i < 50; ++i) a.Send(MessageWriter(Op::Ping, 1).Int(0).Take());
  ASSERT_TRUE(world.RunUntil([&] { return a.disconnected; }, 1000));
  EXPECT_FALSE(b.disconnected);
}

TEST(Relay, ShutdownTellsEveryClient) {
  NetWorld world;
  TestClient& ann = world.AddClient("Ann");
  world.server->Shutdown();
  ASSERT_TRUE(world.RunUntil([&] { return !ann.client.IsConnected(); }));
  EXPECT_EQ(ann.rec.cause, net::DisconnectCause::ServerShutdown);
}

TEST(Relay, StatusLineCountsRoomsPlayersAndRates) {
  NetWorld world;
  TestClient& ann = world.AddClient("Ann");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  // A second of running gives the rates something to count; their values depend on traffic, so
  // just the unit is checked below.
  world.Run(1000);
  const std::string line = world.server->StatusLine();
  EXPECT_NE(line.find("rooms 1, players 1"), std::string::npos) << line;
  EXPECT_NE(line.find("msg/s"), std::string::npos);
}

}  // namespace

namespace {

TEST(Relay, BatchingWindowPacksStatesForOneClient) {
  relay::RelayConfig config;
  config.batchWindowMs = 50;
  NetWorld world({}, config);
  std::vector<TestClient*> players;
  for (const char* nick : {"A", "B", "C"}) players.push_back(&world.AddClient(nick));
  players[0]->client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return players[0]->client.InRoom(); }));
  // Joining one by one makes the actor numbers follow the list: A is 1, B is 2 and C is 3. The
  // first two are the keys looked up in seen.
  for (std::size_t i = 1; i < 3; ++i) {
    players[i]->client.JoinRoom("room");
    ASSERT_TRUE(world.RunUntil([&] { return players[i]->client.InRoom(); }));
  }
  std::vector<net::View*> views;
  for (auto* p : players) {
    net::View* v = p->client.Instantiate("Car", {}, {1, 0, 0, 0});
    const int actor = p->client.LocalPlayer()->actorNumber;
    v->SetObserver([actor](net::Stream& s, const net::MessageInfo&) { s.SendNext(actor); });
    views.push_back(v);
  }
  ASSERT_TRUE(world.RunUntil([&] { return players[2]->client.Views().size() == 3; }));
  std::map<int, int> seen;
  for (auto& [id, view] : players[2]->client.Views())
    if (!view->IsMine())
      view->SetObserver([&seen](net::Stream& s, const net::MessageInfo& info) {
        EXPECT_EQ(s.ReceiveInt(), info.sender);
        ++seen[info.sender];
      });
  const auto outBefore = world.server->Stats().messagesOut;
  world.Run(1000);
  // At 20 states a second, about 20 should come from each sender in 1000 ms; 15 leaves room for
  // timing at the edges of the run.
  EXPECT_GE(seen[1], 15);
  EXPECT_GE(seen[2], 15);
  // One by one, three senders at 20 Hz to two receivers each make 120 messages a second;
  // batched, each receiver gets one datagram per 50 ms window (60), plus the odd pong.
  EXPECT_LE(world.server->Stats().messagesOut - outBefore, 70u);
}

}  // namespace

namespace {

// The two waits bracket the time allowed for a Hello: the peer must survive 5000 ms and be gone
// within the 8000 ms after that. The client count then shows that the relay has let go of it too.
TEST(Relay, AConnectionThatNeverSaysHelloIsClosed) {
  NetWorld world;
  RawPeer silent(world);
  world.Run(5000);
  EXPECT_FALSE(silent.disconnected);
  EXPECT_TRUE(world.RunUntil([&] { return silent.disconnected; }, 8000));
  EXPECT_EQ(world.server->ClientCount(), 0u);
}

}  // namespace
