// The relay's shared room batches: under a batching window one StateBatch per room and window
// goes to every member that speaks version 3, holding each sender's states in order, the
// receiver's own among them; version 2 peers get batches of their own without their states.

#include "../net/NetFixture.h"

#include "platform/net/Messages.h"
#include "platform/net/StateCodec.h"
#include "platform/net/Wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

using nettest::NetWorld;
using nettest::RawPeer;
using net::MessageReader;
using net::Op;
namespace msg = net::msg;

constexpr std::uint32_t kWindowMs = 50;

relay::RelayConfig Batching() {
  relay::RelayConfig config;
  config.batchWindowMs = kWindowMs;
  config.messagesPerSecond = 1000;  // the tests send in bursts
  config.messageBurst = 1000;
  return config;
}

// A peer in room "room" that speaks the protocol by hand, with a car view of its own.
struct Member {
  std::unique_ptr<RawPeer> raw;
  int actor = 0;
  std::int32_t view = 0;
  int sent = 0;

  Member(NetWorld& world, std::uint32_t version) : raw(std::make_unique<RawPeer>(world)) {
    raw->Hello(version);
    const bool first = world.server->RoomCount() == 0;
    raw->Send(first ? msg::Encode(msg::CreateRoom{"room", {}}) : msg::Encode(msg::JoinRoom{"room"}));
    EXPECT_TRUE(world.RunUntil([&] { return raw->Count(Op::Joined) == 1; }));
    for (const auto& m : raw->received) {
      MessageReader r(m, msg::ServerMessageLimits());
      msg::Joined joined;
      if (r.Ok() && r.Code() == Op::Joined && msg::Decode(r, joined)) actor = joined.localActor;
    }
    view = actor * net::kViewsPerActor + 1;
    net::InstantiateData car;
    car.viewId = view;
    car.templateName = "Car";
    raw->Send(msg::Encode(msg::Instantiate{car}));
  }

  // A state whose one item is its sequence number, counted from 1.
  void SendState() { SendBody(net::EncodeState({view, 0, {net::Value(++sent)}})); }
  void SendBody(const std::vector<std::uint8_t>& body) {
    raw->Send(msg::Encode(msg::State{body}), net::Channel::Unreliable);
  }
};

struct Received {
  std::vector<std::pair<int, int>> states;  // (sender actor, sequence), in the order they came
  std::vector<std::vector<std::uint8_t>> batches;
  int singles = 0;  // State messages (no batch)
};

// The states a peer received from its first message on.
Received StatesOf(const RawPeer& raw, std::size_t from = 0) {
  Received out;
  const auto take = [&](std::span<const std::uint8_t> body) {
    const auto state = net::DecodeState(body);
    ASSERT_TRUE(state);
    const int* sequence = state->items.empty() ? nullptr : state->items.front().As<int>();
    out.states.emplace_back(net::ViewOwnerFromId(state->viewId), sequence ? *sequence : -1);
  };
  for (std::size_t i = from; i < raw.received.size(); ++i) {
    MessageReader r(raw.received[i], msg::ServerMessageLimits());
    if (!r.Ok()) continue;
    if (r.Code() == Op::StateBatch) {
      msg::StateBatch batch;
      EXPECT_TRUE(msg::Decode(r, batch));
      out.batches.push_back(raw.received[i]);
      for (const auto body : batch.bodies) take(body);
    } else if (r.Code() == Op::State) {
      msg::State state;
      EXPECT_TRUE(msg::Decode(r, state));
      ++out.singles;
      take(state.body);
    }
  }
  return out;
}

// Sequences from one sender, in the order received.
std::vector<int> From(const Received& r, int actor) {
  std::vector<int> out;
  for (const auto& [sender, sequence] : r.states)
    if (sender == actor) out.push_back(sequence);
  return out;
}

std::vector<int> OneTo(int n) {
  std::vector<int> out;
  for (int i = 1; i <= n; ++i) out.push_back(i);
  return out;
}

TEST(SharedBatch, EveryMemberGetsOneBatchWithEveryStateInOrder) {
  NetWorld world({}, Batching());
  std::vector<std::unique_ptr<Member>> members;
  for (int i = 0; i < 3; ++i) members.push_back(std::make_unique<Member>(world, net::kProtocolVersion));
  world.Run(200);
  for (auto& m : members) m->raw->received.clear();
  // Several states per sender inside each window, for a few windows.
  for (int step = 0; step < 12; ++step) {
    for (auto& m : members) m->SendState();
    world.Step(15);
  }
  world.Run(2 * kWindowMs);
  const Received first = StatesOf(*members[0]->raw);
  EXPECT_EQ(first.singles, 0);
  ASSERT_FALSE(first.batches.empty());
  for (auto& m : members) {
    const Received got = StatesOf(*m->raw);
    // One message for the room: every member receives the same bytes.
    EXPECT_EQ(got.batches, first.batches) << "actor " << m->actor;
    for (auto& sender : members) EXPECT_EQ(From(got, sender->actor), OneTo(12)) << m->actor << " from " << sender->actor;
  }
  // A batch leaves once its window has passed, not once per state.
  EXPECT_LT(first.batches.size(), 12u);
}

TEST(SharedBatch, AnOldPeerGetsItsOwnBatchesWithoutItsOwnStates) {
  NetWorld world({}, Batching());
  Member ann(world, net::kProtocolVersion);
  Member old(world, net::kOldestProtocolVersion);
  Member cid(world, net::kProtocolVersion);
  world.Run(200);
  for (Member* m : {&ann, &old, &cid}) m->raw->received.clear();
  for (int step = 0; step < 8; ++step) {
    for (Member* m : {&ann, &old, &cid}) m->SendState();
    world.Step(20);
  }
  world.Run(2 * kWindowMs);
  const Received toOld = StatesOf(*old.raw);
  EXPECT_TRUE(From(toOld, old.actor).empty());
  EXPECT_EQ(From(toOld, ann.actor), OneTo(8));
  EXPECT_EQ(From(toOld, cid.actor), OneTo(8));
  for (Member* m : {&ann, &cid}) {
    const Received got = StatesOf(*m->raw);
    for (Member* sender : {&ann, &old, &cid}) EXPECT_EQ(From(got, sender->actor), OneTo(8)) << m->actor;
  }
  EXPECT_EQ(StatesOf(*ann.raw).batches, StatesOf(*cid.raw).batches);
}

TEST(SharedBatch, AMemberLeavingOrJoiningMidWindowGetsOnlyTheStatesOfItsTime) {
  NetWorld world({}, Batching());
  Member ann(world, net::kProtocolVersion);
  Member bob(world, net::kProtocolVersion);
  Member cid(world, net::kProtocolVersion);
  world.Run(200);
  for (Member* m : {&ann, &bob, &cid}) m->raw->received.clear();
  ann.SendState();  // 1: in the window when Bob leaves
  world.Step(10);
  bob.raw->Send(msg::Encode(msg::LeaveRoom{}));
  world.Step(10);
  ann.SendState();  // 2: after Bob left
  world.Run(2 * kWindowMs);
  // What still waited when Bob left does not follow him out; the others get it all.
  EXPECT_TRUE(From(StatesOf(*bob.raw), ann.actor).empty());
  EXPECT_EQ(From(StatesOf(*cid.raw), ann.actor), OneTo(2));
  bob.raw->received.clear();
  cid.raw->received.clear();
  const std::size_t annFrom = ann.raw->received.size();
  ann.SendState();  // 3: in the window when Bob comes back
  world.Step(10);
  bob.raw->Send(msg::Encode(msg::JoinRoom{"room"}));
  ASSERT_TRUE(world.RunUntil([&] { return bob.raw->Count(Op::Joined) == 1; }));
  ann.SendState();  // 4: after
  world.Run(2 * kWindowMs);
  EXPECT_EQ(From(StatesOf(*bob.raw), ann.actor), std::vector<int>{4});
  EXPECT_EQ(From(StatesOf(*cid.raw), ann.actor), (std::vector<int>{3, 4}));
  EXPECT_EQ(From(StatesOf(*ann.raw, annFrom), ann.actor), (std::vector<int>{3, 4}));
}

TEST(SharedBatch, AStateNotToRelayNeverEntersTheBatch) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<std::vector<std::uint8_t>(const Member& sender, const Member& other)> message;
    bool reliable;
    bool dropsSender;
  };
  const auto state = [](std::vector<std::uint8_t> body) { return msg::Encode(msg::State{body}); };
  const Case cases[] = {
      {"a view of another member", [&](const Member&, const Member& other) {
         return state(net::EncodeState({other.view, 0, {net::Value(99)}}));
       }, false, false},
      {"a NaN position", [&](const Member& s, const Member&) {
         return state(net::EncodeState({s.view, 0, {net::Vector3(nan, 0, 0)}}));
       }, false, false},
      {"a body that does not decode", [&](const Member& s, const Member&) {
         std::vector<std::uint8_t> body = net::EncodeState({s.view, 0, {net::Value(99)}});
         body.push_back(0x00);  // trailing byte
         return state(body);
       }, false, true},
      {"a state on the reliable channel", [&](const Member& s, const Member&) {
         return state(net::EncodeState({s.view, 0, {net::Value(99)}}));
       }, true, true},
  };
  for (const Case& c : cases) {
    NetWorld world({}, Batching());
    Member ann(world, net::kProtocolVersion);
    Member bob(world, net::kProtocolVersion);
    Member cid(world, net::kProtocolVersion);
    world.Run(200);
    for (Member* m : {&ann, &bob, &cid}) m->raw->received.clear();
    ann.SendState();
    ann.raw->Send(c.message(ann, bob), c.reliable ? net::Channel::Reliable : net::Channel::Unreliable);
    bob.SendState();
    world.Run(2 * kWindowMs);
    const Received got = StatesOf(*cid.raw);
    EXPECT_EQ(From(got, ann.actor), OneTo(1)) << c.what;
    EXPECT_EQ(From(got, bob.actor), OneTo(1)) << c.what;
    EXPECT_EQ(ann.raw->disconnected, c.dropsSender) << c.what;
    EXPECT_FALSE(cid.raw->disconnected) << c.what;
  }
}

TEST(SharedBatch, TheRelayServesVersionsTwoAndThreeAndDropsOthers) {
  for (const std::uint32_t version : {1u, 2u, 3u, 4u}) {
    NetWorld world({}, Batching());
    RawPeer raw(world);
    ASSERT_TRUE(world.RunUntil([&] { return raw.connected; }));
    raw.Send(net::MessageWriter(Op::Hello, 2).Int(version).String("raw").Take());
    world.Run(200);
    const bool served = version == 2 || version == 3;
    EXPECT_EQ(raw.Count(Op::Welcome), served ? 1 : 0) << version;
    EXPECT_EQ(raw.disconnected, !served) << version;
    if (!served) {
      EXPECT_EQ(raw.reason, static_cast<std::uint32_t>(net::DisconnectReason::ProtocolViolation)) << version;
    }
  }
}

TEST(SharedBatch, TheClientLibrarySkipsItsOwnStatesInASharedBatch) {
  NetWorld world({}, Batching());
  nettest::TestClient& ann = world.AddClient("Ann");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  Member bob(world, net::kProtocolVersion);
  net::View* car = ann.client.Instantiate("Car", {}, {1, 0, 0, 0});
  int writes = 0;
  int reads = 0;
  car->SetObserver([&](net::Stream& s, const net::MessageInfo&) {
    if (s.IsWriting()) {
      s.SendNext(++writes);
    } else {
      ++reads;
    }
  });
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.FindView(bob.view) != nullptr; }));
  std::vector<int> fromBob;
  ann.client.FindView(bob.view)->SetObserver([&](net::Stream& s, const net::MessageInfo& info) {
    EXPECT_EQ(info.sender, bob.actor);
    fromBob.push_back(s.ReceiveInt());
  });
  world.Run(200);
  bob.raw->received.clear();
  for (int i = 0; i < 6; ++i) {
    bob.SendState();
    world.Step(20);
  }
  world.Run(2 * kWindowMs);
  // Ann's own states came back to her among Bob's (Bob's batches are the room's), and she
  // passed over them.
  EXPECT_FALSE(From(StatesOf(*bob.raw), bob.actor).empty());
  EXPECT_EQ(fromBob, OneTo(6));
  EXPECT_GT(writes, 0);
  EXPECT_EQ(reads, 0);
}

}  // namespace
