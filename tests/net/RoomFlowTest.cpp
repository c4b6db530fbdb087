// Lobby, rooms, properties, events, objects and master migration, run over a perfect network
// and over one with 100 ms delay, jitter and 5% loss.

#include "net/NetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using nettest::NetWorld;
using nettest::TestClient;

// Drives whole clients through relays and checks what each player ends up seeing of rooms,
// properties, events, objects and streams. A request goes from one client over the simulated link
// to a relay and on to the others, whose callbacks are recorded in rec and objects; the tests step
// the world until those records or the client's state show the result. RoomFlow repeats its
// scenarios for each mix of link quality and relay count, so waits are conditions or generous
// spans, not exact delivery times. Many checks rely on actor numbers following the order of
// joining, with the creator as 1.
net::RoomOptions NormalRoom(std::uint8_t maxPlayers = 4) {
  net::RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.customProperties = {{"rc", "Ann"}, {"tn", "Track1"}, {"secret", 5}};
  // "secret" is left out on purpose, so a test can tell the lobby's view of a room from a
  // member's.
  o.customRoomPropertiesForLobby = {"rc", "tn"};
  return o;
}

// The flows over a relay alone and over a directory of two relays in Redis.
struct Setup {
  net::LinkConditions link;
  int relays = 1;
};

class RoomFlow : public ::testing::TestWithParam<Setup> {
 protected:
  // Built from the test parameter before SetUp runs, so SetUp can already ask whether the
  // directory works.
  NetWorld world{GetParam().link, {}, GetParam().relays};

  void SetUp() override {
    // A non-empty reason means the directory can't be used here; the test is then skipped with
    // that reason instead of failing.
    if (const std::string why = world.DirectoryUnavailable(); !why.empty()) GTEST_SKIP() << why;
  }

  // Ann creates "room"; the others join it in order.
  void FillRoom(std::vector<TestClient*> players, net::RoomOptions options = NormalRoom()) {
    players[0]->client.CreateRoom("room", options);
    ASSERT_TRUE(world.RunUntil([&] { return players[0]->client.InRoom(); }));
    // Each join is finished before the next begins, which fixes the actor numbers: for Ann, Bob
    // and Cid they are 1, 2 and 3.
    for (std::size_t i = 1; i < players.size(); ++i) {
      players[i]->client.JoinRoom("room");
      ASSERT_TRUE(world.RunUntil([&] { return players[i]->client.InRoom(); }));
    }
    // A joiner can be in the room before the earlier members have heard of it, so wait until each
    // client counts everyone.
    ASSERT_TRUE(world.RunUntil([&] {
      for (auto* p : players)
        if (p->client.CurrentRoom()->PlayerCount() != static_cast<int>(players.size())) return false;
      return true;
    }));
  }
};

TEST_P(RoomFlow, CreateListAndJoin) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  ann.client.CreateRoom("room", NormalRoom());
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  EXPECT_TRUE(ann.rec.Has("created"));
  EXPECT_TRUE(ann.client.IsMasterClient());

  // The lobby lists the room with its lobby-listed properties only.
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.RoomList().contains("room"); }));
  const net::RoomInfo& info = bob.client.RoomList().at("room");
  EXPECT_EQ(info.playerCount, 1);
  EXPECT_EQ(info.maxPlayers, 4);
  EXPECT_EQ(info.customProperties, (net::PropertyTable{{"rc", "Ann"}, {"tn", "Track1"}}));

  bob.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.InRoom() && ann.client.CurrentRoom()->PlayerCount() == 2; }));
  EXPECT_FALSE(bob.rec.Has("created"));
  // A member gets the full properties, including the one the lobby did not list.
  EXPECT_EQ(bob.client.CurrentRoom()->customProperties.Get<std::int32_t>("secret") != nullptr, true);
  EXPECT_EQ(bob.client.LocalPlayer()->actorNumber, 2);
  EXPECT_EQ(bob.client.CurrentRoom()->masterClientId, 1);
  EXPECT_EQ(bob.client.CurrentRoom()->GetPlayer(1)->nickName, "Ann");
  EXPECT_TRUE(ann.rec.Has("entered 2"));
}

TEST_P(RoomFlow, JoinRandomWithAndWithoutMatch) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  bob.client.JoinRandomRoom({{"rr", true}});
  ASSERT_TRUE(world.RunUntil([&] { return !bob.rec.failures.empty(); }));
  EXPECT_EQ(bob.rec.failures.back(), std::make_pair(net::Op::JoinRandom, net::ErrorCode::NoMatchFound));
  // Pins the numeric value of the code as well as its name, so renumbering the enum fails here.
  EXPECT_EQ(static_cast<std::int16_t>(bob.rec.failures.back().second), 32760);
  // A failed random join leaves the client in the lobby, from where it tries again below.
  EXPECT_TRUE(bob.client.InLobby());

  net::RoomOptions random;
  random.maxPlayers = 4;
  random.customProperties = {{"rr", true}};
  random.customRoomPropertiesForLobby = {"rr"};
  ann.client.CreateRoom("random", random);
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  bob.client.JoinRandomRoom({{"rr", false}});
  // The room now exists and has the key "rr", but with the other value: a match needs the value
  // too.
  ASSERT_TRUE(world.RunUntil([&] { return bob.rec.failures.size() == 2; }));
  bob.client.JoinRandomRoom({{"rr", true}});
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.InRoom(); }));
  EXPECT_EQ(bob.client.CurrentRoom()->name, "random");
}

TEST_P(RoomFlow, PropertyChangesReachEveryoneMergedAndInOrderWithEvents) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  FillRoom({&ann, &bob});

  bob.client.SetPlayerProperties({{"cn", "Car"}, {"ir", false}});
  bob.client.SetPlayerProperties({{"ir", true}});
  ASSERT_TRUE(world.RunUntil([&] { return ann.rec.playerChanges.size() == 2 && bob.rec.playerChanges.size() == 2; }));
  for (TestClient* c : {&ann, &bob}) {
    const net::Player* seen = c->client.CurrentRoom()->GetPlayer(2);
    // The second call named only "ir", so "cn" must survive: changes are merged, not replaced.
    EXPECT_EQ(seen->customProperties, (net::PropertyTable{{"cn", "Car"}, {"ir", true}}));
    // The callback carries the keys of its own change; the first one had both.
    EXPECT_EQ(c->rec.playerChanges[0].second.Keys(), (std::vector<std::string>{"cn", "ir"}));
  }

  // The master sets the track, then raises the start: every receiver sees the track first.
  std::vector<std::string> trackAtEvent;
  // Reads the room's property inside the event callback. Reading it after the wait would show the
  // final value whatever the order of arrival.
  struct Probe : net::Callbacks {
    net::Client* client;
    std::vector<std::string>* out;
    void OnEvent(const net::EventData&) override {
      const auto* tn = client->CurrentRoom()->customProperties.Get<std::string>("tn");
      out->push_back(tn ? *tn : "");
    }
  } annProbe, bobProbe;
  annProbe.client = &ann.client;
  annProbe.out = &trackAtEvent;
  bobProbe.client = &bob.client;
  bobProbe.out = &trackAtEvent;
  ann.client.AddCallbackTarget(&annProbe);
  bob.client.AddCallbackTarget(&bobProbe);
  ann.client.SetRoomProperties({{"tn", "Track2"}});
  // All includes the sender, so both probes write to the shared vector and two entries are
  // expected.
  ann.client.RaiseEvent(0, {}, {net::ReceiverGroup::All});
  ASSERT_TRUE(world.RunUntil([&] { return trackAtEvent.size() == 2; }));
  EXPECT_EQ(trackAtEvent, (std::vector<std::string>{"Track2", "Track2"}));
  // The probes are locals while the clients live in the fixture's world, so they must be
  // unregistered before this body ends.
  ann.client.RemoveCallbackTarget(&annProbe);
  bob.client.RemoveCallbackTarget(&bobProbe);
}

TEST_P(RoomFlow, EventsReachTheChosenReceivers) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  TestClient& cid = world.AddClient("Cid");
  FillRoom({&ann, &bob, &cid});
  struct Case {
    net::ReceiverGroup receivers;
    std::vector<int> expected;  // how many each of ann, bob, cid get
  };
  // Bob is the sender and Ann, who created the room, is the master. Others therefore skips the
  // middle entry, and MasterClient reaches only the first.
  const Case cases[] = {
      {net::ReceiverGroup::Others, {1, 0, 1}},
      {net::ReceiverGroup::All, {1, 1, 1}},
      {net::ReceiverGroup::MasterClient, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    for (auto* p : {&ann, &bob, &cid}) p->rec.events.clear();
    bob.client.RaiseEvent(7, {net::Value(42)}, {c.receivers});
    // A fixed span rather than a condition: an event that reaches someone it should not, or
    // arrives twice, needs time to show up.
    world.Run(3000);
    std::vector<int> got;
    for (auto* p : {&ann, &bob, &cid}) got.push_back(static_cast<int>(p->rec.events.size()));
    EXPECT_EQ(got, c.expected) << "receivers " << static_cast<int>(c.receivers);
    for (auto* p : {&ann, &bob, &cid})
      for (const auto& e : p->rec.events) {
        EXPECT_EQ(e.sender, 2);
        EXPECT_EQ(e.code, 7);
        EXPECT_EQ(e.content, std::vector<net::Value>{net::Value(42)});
      }
  }
}

TEST_P(RoomFlow, LateJoinerGetsCachedObjectsAndEventsButNoUncachedEvent) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  FillRoom({&ann, &bob});
  ASSERT_NE(ann.client.Instantiate("CarA", {1, 0, 2}, {1, 0, 0, 0}), nullptr);
  ASSERT_NE(bob.client.Instantiate("CarB", {3, 0, 4}, {1, 0, 0, 0}), nullptr);
  // Two events that differ in caching: code 0 must be gone for a later joiner, code 5 must be
  // replayed to it.
  ann.client.RaiseEvent(0, {}, {net::ReceiverGroup::All, net::EventCaching::DoNotCache});
  ann.client.RaiseEvent(5, {}, {net::ReceiverGroup::Others, net::EventCaching::AddToRoomCache});
  ASSERT_TRUE(world.RunUntil([&] { return bob.objects.created.size() == 2 && ann.objects.created.size() == 2; }));

  TestClient& cid = world.AddClient("Cid");
  cid.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return cid.client.InRoom(); }));
  // Checked as soon as Cid is in the room, without a further wait, so the cached objects and
  // events must have arrived by then.
  EXPECT_EQ(cid.objects.created, (std::vector<std::string>{"CarA", "CarB"}));
  ASSERT_EQ(cid.rec.events.size(), 1u);
  EXPECT_EQ(cid.rec.events[0].code, 5);
  // View ids are grouped by actor: Ann is actor 1 and this is her first object, hence 1 *
  // kViewsPerActor + 1.
  const net::View* copy = cid.client.FindView(1 * net::kViewsPerActor + 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->OwnerActor(), 1);
  EXPECT_FALSE(copy->IsMine());
  EXPECT_EQ(copy->Data().position, net::Vector3(1, 0, 2));
}

TEST_P(RoomFlow, OwnerLeavingDestroysItsObjectsAndMasterMovesToLowestActor) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  TestClient& cid = world.AddClient("Cid");
  FillRoom({&ann, &bob, &cid});
  const net::View* view = ann.client.Instantiate("CarA", {}, {1, 0, 0, 0});
  // Copied while the view exists: leaving empties Ann's views, so the pointer must not be used
  // after that.
  const std::int32_t id = view->ViewId();
  // Both copies must exist first, or their absence later would prove nothing.
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.FindView(id) && cid.client.FindView(id); }));

  ann.client.LeaveRoom();
  ASSERT_TRUE(world.RunUntil([&] { return ann.rec.Has("left") && cid.client.CurrentRoom()->PlayerCount() == 2; }));
  ASSERT_TRUE(world.RunUntil([&] { return !bob.rec.masters.empty() && !cid.rec.masters.empty(); }));
  EXPECT_EQ(bob.client.FindView(id), nullptr);
  EXPECT_EQ(cid.objects.destroyed, std::vector<std::int32_t>{id});
  // Actors 2 and 3 remain, so the role goes to 2, and Bob hears of it exactly once.
  EXPECT_EQ(bob.rec.masters, std::vector<int>{2});
  EXPECT_EQ(cid.client.CurrentRoom()->masterClientId, 2);
  EXPECT_TRUE(bob.client.IsMasterClient());
  // The leaver is back on the master server, ready to join the lobby again.
  EXPECT_EQ(ann.client.State(), net::ClientState::ConnectedToMaster);
  EXPECT_TRUE(ann.client.Views().empty());

  // A late joiner no longer gets the leaver's object.
  TestClient& dan = world.AddClient("Dan");
  dan.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InRoom(); }));
  EXPECT_TRUE(dan.objects.created.empty());
}

TEST_P(RoomFlow, StreamAndRemoteCallsFlowFromOwnerToCopies) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  FillRoom({&ann, &bob});
  net::View* mine = ann.client.Instantiate("Car", {}, {1, 0, 0, 0});
  float speed = 1.0f;
  // Captures speed by reference, so changing the variable later changes what the next writes send.
  mine->SetObserver([&](net::Stream& s, const net::MessageInfo&) {
    s.SendNext(net::Vector3(speed, 0, 0));
    s.SendNext(speed);
    s.SendNext(true);
  });
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.FindView(mine->ViewId()) != nullptr; }));
  net::View* copy = bob.client.FindView(mine->ViewId());
  std::vector<float> seen;
  double lag = 0;
  // Must read in the order the owner wrote: vector, float, bool. One read more gives nil instead
  // of failing.
  copy->SetObserver([&](net::Stream& s, const net::MessageInfo& info) {
    EXPECT_TRUE(s.IsReading());
    s.ReceiveVector();
    seen.push_back(s.ReceiveFloat());
    EXPECT_TRUE(s.ReceiveBool());
    EXPECT_TRUE(s.ReceiveNext().IsNil());  // past the end
    // Both times are in seconds on the server's clock, so the difference is the age of the data on
    // arrival.
    lag = bob.client.Time() - info.SentTime();
    EXPECT_EQ(info.sender, 1);
  });
  std::vector<float> scores;
  copy->RegisterRpc("UpdateTotalScore", [&](const std::vector<net::Value>& args, const net::MessageInfo& info) {
    scores.push_back(args.at(0).Or(0.0f));
    EXPECT_EQ(info.sender, 1);
  });
  world.Run(1000);
  EXPECT_GE(seen.size(), 5u);
  EXPECT_GE(lag, 0.0);
  EXPECT_LT(lag, 0.5);
  speed = 2.0f;
  world.Run(1000);
  EXPECT_EQ(seen.back(), 2.0f);

  EXPECT_TRUE(mine->Rpc("UpdateTotalScore", net::ReceiverGroup::Others, {net::Value(12.5f)}));
  // Refused at the call itself: Bob holds only a copy, so the result is false.
  EXPECT_FALSE(copy->Rpc("UpdateTotalScore", net::ReceiverGroup::Others, {net::Value(1.0f)}));  // not its owner
  ASSERT_TRUE(world.RunUntil([&] { return !scores.empty(); }));
  EXPECT_EQ(scores, std::vector<float>{12.5f});
}

// Games stepped faster than real time share a simulated clock: the stream goes out at the send
// rate of that clock, stamped with it, while the connection lives on the network's clock.
TEST_P(RoomFlow, ASimulatedClockRunsTheStreamInGameTime) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  FillRoom({&ann, &bob});
  ann.client.SetSendRate(20);
  net::View* mine = ann.client.Instantiate("Car", {}, {1, 0, 0, 0});
  int sent = 0;
  mine->SetObserver([&](net::Stream& s, const net::MessageInfo&) {
    ++sent;
    s.SendNext(1.0f);
  });
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.FindView(mine->ViewId()) != nullptr; }));
  int received = 0;
  double minLag = 1e9, maxLag = -1e9;
  bob.client.FindView(mine->ViewId())->SetObserver([&](net::Stream& s, const net::MessageInfo& info) {
    s.ReceiveFloat();
    // The game clock starts at 5000 ms, so a stamp of 5.0 s separates the two kinds of message.
    if (info.SentTime() < 5.0) return;  // sent before the switch, stamped by the server's clock
    ++received;
    const double lag = bob.client.Time() - info.SentTime();
    minLag = std::min(minLag, lag);
    maxLag = std::max(maxLag, lag);
  });

  net::ManualClock game(5000);
  ann.client.SetSimulatedClock(&game);
  bob.client.SetSimulatedClock(&game);
  // The server time follows the simulated clock at once, with no step of the world in between.
  EXPECT_EQ(ann.client.ServerTimeMs(), 5000u);
  sent = 0;
  for (int frame = 0; frame < 100; ++frame) {  // 2 s of game in 0.5 s of network time
    game.Advance(20);
    world.Step(5);
  }
  // 100 frames of 20 ms make 2 s of game time, and 20 sends a second give 40. The network's 0.5 s
  // would give only 10.
  EXPECT_NEAR(sent, 40, 2);
  // Not all can have arrived: a 100 ms delay spans 20 frames, or 400 ms of game time, so about 8
  // sends are still under way on the slow link, besides those lost.
  EXPECT_GE(received, sent / 3);
  EXPECT_GE(minLag, 0.0);
  // Network delay counts fourfold in game time: 130 ms on the way is 26 frames, or 0.52 s.
  EXPECT_LT(maxLag, 1.0);
  EXPECT_TRUE(ann.client.InRoom());
  EXPECT_TRUE(bob.client.InRoom());

  // Back on the server's clock.
  ann.client.SetSimulatedClock(nullptr);
  EXPECT_LT(ann.client.ServerTimeMs(), 5000u);
  sent = 0;
  for (int frame = 0; frame < 100; ++frame) {
    // The game clock keeps running although Ann no longer uses it; if it still drove her stream,
    // about 40 sends would be counted.
    game.Advance(20);
    world.Step(5);
  }
  EXPECT_NEAR(sent, 10, 2);  // 20 a second of the network's 0.5 s
}

TEST_P(RoomFlow, ClosedHiddenOrEmptiedRoomsLeaveTheList) {
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  ann.client.CreateRoom("room", NormalRoom());
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.RoomList().contains("room"); }));
  ann.client.SetRoomOpen(false);
  ann.client.SetRoomVisible(false);
  ASSERT_TRUE(world.RunUntil([&] { return !bob.client.RoomList().contains("room"); }));
  // The last update holds just the removed room. Its player count reads 0 although Ann is still
  // inside.
  const auto& last = bob.rec.roomLists.back();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_TRUE(last[0].removedFromList);
  EXPECT_EQ(last[0].playerCount, 0);

  bob.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return !bob.rec.failures.empty(); }));
  EXPECT_EQ(bob.rec.failures.back().second, net::ErrorCode::RoomClosed);

  ann.client.SetRoomOpen(true);  // open but still hidden: no joining either
  // The room stays off the list, so Bob has no sign to wait for; the fixed span lets the opening
  // reach the relay before he tries.
  world.Run(500);
  bob.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return bob.rec.failures.size() == 2; }));
  // A hidden room answers with the same code as a closed one.
  EXPECT_EQ(bob.rec.failures.back().second, net::ErrorCode::RoomClosed);

  ann.client.SetRoomVisible(true);
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.RoomList().contains("room"); }));
  ann.client.LeaveRoom();
  ASSERT_TRUE(world.RunUntil([&] { return !bob.client.RoomList().contains("room"); }));
  // With its last player gone the room is dropped by the server too, not merely taken off the
  // list.
  EXPECT_EQ(world.server->RoomCount(), 0u);
}

// Two links times two relay counts. The last argument names each case, and those names must be
// unique and alphanumeric for the test library.
INSTANTIATE_TEST_SUITE_P(Network, RoomFlow,
                         ::testing::Values(Setup{net::LinkConditions{}, 1}, Setup{net::LinkConditions{100, 30, 0.05, 0.05}, 1},
                                           Setup{net::LinkConditions{}, 2}, Setup{net::LinkConditions{100, 30, 0.05, 0.05}, 2}),
                         [](const auto& param) {
                           // The delay alone tells the links apart, so a new link with no delay
                           // would also be named "Perfect" and clash.
                           const std::string link = param.param.link.delayMs == 0 ? "Perfect" : "Lossy";
                           return param.param.relays == 1 ? link : link + "DirectoryOfTwo";
                         });

}  // namespace

namespace {

TEST(Rename, ReachesThePlayersOfTheRoom) {
  nettest::NetWorld world;
  auto& ann = world.AddClient("Ann");
  auto& bob = world.AddClient("Bob");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  bob.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.InRoom(); }));
  // Bob is already inside, so the new name has to be sent to the others; it can't travel with his
  // join.
  bob.client.SetNickName("Robert");
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.CurrentRoom()->GetPlayer(2)->nickName == "Robert"; }));
}

}  // namespace
