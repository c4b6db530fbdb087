// The relay under clients that try to exhaust it: slow readers, repeated lobby joins, big room
// caches and listings, churn through a room, ghost rooms, odd framings, text and numbers no
// client can use, crowds from one address and idle connections.

#include "net/NetFixture.h"
#include "platform/net/StateCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using net::MessageReader;
using net::MessageWriter;
using net::Op;
using nettest::NetWorld;
using nettest::RawPeer;
using nettest::TestClient;

// The transport reports a disconnect reason as a plain number, so the enum value is converted once
// here for the comparisons.
constexpr auto kServerLogic = static_cast<std::uint32_t>(net::DisconnectReason::ServerLogic);

// Raises the message rate limits so far that the bursts in these tests run into the bound under
// test and not into throttling.
relay::RelayConfig Unthrottled() {
  relay::RelayConfig config;
  config.messagesPerSecond = 1e9;
  config.messageBurst = 1e9;
  return config;
}

// Sends hello and, when room is given, joins it; waits for the answer.
std::unique_ptr<RawPeer> Raw(NetWorld& world, const std::string& room = {}) {
  auto raw = std::make_unique<RawPeer>(world);
  raw->Hello();
  if (!room.empty()) {
    // The number given to MessageWriter is the count of arguments that follow the op, so it must
    // match the values chained after it.
    raw->Send(MessageWriter(Op::JoinRoom, 1).String(room).Take());
    EXPECT_TRUE(world.RunUntil([&] { return raw->Count(Op::Joined) == 1; }));
  }
  return raw;
}

// Searches from the newest message back and skips the first number of the failure to reach its
// code. Ok means that no failure is on record, so a test that checks several requests in turn has
// to clear received between them, or an old refusal answers for a new request.
net::ErrorCode LastFailure(const RawPeer& raw) {
  for (auto it = raw.received.rbegin(); it != raw.received.rend(); ++it) {
    MessageReader r(*it);
    if (r.Code() != Op::OpFailed) continue;
    r.Int(0, 255);
    return static_cast<net::ErrorCode>(r.Int(INT16_MIN, INT16_MAX));
  }
  return net::ErrorCode::Ok;
}

std::vector<std::vector<std::uint8_t>> Messages(const RawPeer& raw, Op op) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& m : raw.received)
    if (MessageReader r(m); r.Ok() && r.Code() == op) out.push_back(m);
  return out;
}

// The room names of every RoomList message a peer got, and whether each was removed.
std::map<std::string, bool> Listed(const RawPeer& raw) {
  // Keyed by name, so when a room appears in several messages the latest removed flag wins.
  std::map<std::string, bool> rooms;
  for (const auto& m : Messages(raw, Op::RoomList)) {
    MessageReader r(m, {256, 256, 8192, 6, 1024});
    const std::size_t n = r.Array(8192);
    for (std::size_t i = 0; i < n; ++i) {
      // Each room is an array of seven: name, two numbers, two flags, the removed flag and the
      // property table. All must be read in this order even when unused, or the next room starts
      // at the wrong place.
      r.Array(7);
      const std::string name = r.String();
      r.Int(0, 255), r.Int(0, 255), r.Bool(), r.Bool();
      rooms[name] = r.Bool();
      r.Table();
      r.EndArray();
    }
    r.EndArray();
    EXPECT_TRUE(r.Done());
  }
  return rooms;
}

// Ann creates the room and is actor 1 and its master; Bob joins as actor 2. The first raw peer to
// join after them is therefore actor 3, which the tests rely on when they name view ids or set
// player properties. A derived fixture passes its own config to change a bound.
class InRoom : public ::testing::Test {
 protected:
  explicit InRoom(relay::RelayConfig config = Unthrottled()) : world({}, config) {}
  void SetUp() override {
    ann = &world.AddClient("Ann");
    bob = &world.AddClient("Bob");
    ann->client.CreateRoom("room", {});
    ASSERT_TRUE(world.RunUntil([&] { return ann->client.InRoom(); }));
    bob->client.JoinRoom("room");
    ASSERT_TRUE(world.RunUntil([&] { return bob->client.InRoom(); }));
  }
  NetWorld world;
  TestClient* ann = nullptr;
  TestClient* bob = nullptr;
};

// --- what one peer can make the relay hold ---------------------------------------------------

class SlowReader : public InRoom {
 protected:
  // Static because it is called to build the argument for the base constructor, before the fixture
  // itself exists.
  static relay::RelayConfig Config() {
    relay::RelayConfig config = Unthrottled();
    // With events of a little over 200 bytes, roughly 80 waiting messages fill these 16 KiB, well
    // before the 200 that the test sends.
    config.maxQueuedBytesPerClient = 16 * 1024;
    return config;
  }
  SlowReader() : InRoom(Config()) {}
};

TEST_F(SlowReader, IsDroppedOnceItsQueueOutgrowsTheBoundAndTheRoomGoesOn) {
  auto slow = Raw(world, "room");
  slow->reading = false;
  // Ann's events pile up for the peer that takes nothing.
  const std::string text(200, 'x');
  for (int i = 0; i < 200 && !slow->disconnected; ++i) {
    ann->client.RaiseEvent(7, {text}, {net::ReceiverGroup::All});
    world.Step();
  }
  world.Run(200);
  // The peer takes messages again so that the test can see both the disconnect and how many events
  // still came through.
  slow->reading = true;
  ASSERT_TRUE(world.RunUntil([&] { return slow->disconnected; }, 1000));
  EXPECT_EQ(slow->reason, kServerLogic);
  // Dropped at once: what waited for it was discarded, not delivered first.
  EXPECT_LT(Messages(*slow, Op::EventRaised).size(), 200u);
  EXPECT_EQ(ann->client.CurrentRoom()->PlayerCount(), 2);
  // Bob already holds the earlier events, so only growth beyond this count shows that the room
  // still works for him.
  const std::size_t before = bob->rec.events.size();
  ann->client.RaiseEvent(8, {}, {net::ReceiverGroup::All});
  EXPECT_TRUE(world.RunUntil([&] { return bob->rec.events.size() > before; }));
}

// The counterpart to the test above: 300 events carry 60000 characters, far beyond 16 KiB in
// total, yet the peer stays because the bound is on what is waiting and not on what has been sent.
TEST_F(SlowReader, AReaderThatKeepsUpIsNeverDropped) {
  auto raw = Raw(world, "room");
  const std::string text(200, 'x');
  for (int i = 0; i < 300; ++i) {
    ann->client.RaiseEvent(7, {text}, {net::ReceiverGroup::All});
    world.Step();
  }
  world.Run(200);
  EXPECT_FALSE(raw->disconnected);
  EXPECT_EQ(Messages(*raw, Op::EventRaised).size(), 300u);
}

TEST(Lobby, JoiningAgainFromTheLobbyDoesNotResendTheList) {
  NetWorld world({}, Unthrottled());
  TestClient& ann = world.AddClient("Ann");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  // Gives the new room time to settle into the list, so that no later change adds a RoomList
  // message to the count below.
  world.Run(300);
  auto raw = Raw(world);
  for (int i = 0; i < 50; ++i) raw->Send(MessageWriter(Op::JoinLobby, 0).Take());
  world.Run(300);
  // Every repeated join is still answered; only the list, the costly part, is sent once.
  EXPECT_EQ(raw->Count(Op::LobbyJoined), 50);
  EXPECT_EQ(raw->Count(Op::RoomList), 1);
  EXPECT_FALSE(raw->disconnected);
  // Leaving and joining again is a new member: it gets the list again.
  raw->Send(MessageWriter(Op::LeaveLobby, 0).Take());
  // Counts run over the whole test, so the second list brings the total from 1 to 2.
  raw->Send(MessageWriter(Op::JoinLobby, 0).Take());
  world.Run(100);
  EXPECT_EQ(raw->Count(Op::RoomList), 2);
}

TEST(RoomCache, ObjectsAndCachedEventsStayWithinTheRoomsBound) {
  relay::RelayConfig config = Unthrottled();
  config.maxRoomCacheBytes = 2000;
  NetWorld world({}, config);
  TestClient& ann = world.AddClient("Ann");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  auto raw = Raw(world, "room");
  const std::string text(200, 'x');
  // Twenty events of 200 characters come to 4000, twice the bound. Since each one takes more than
  // 200 bytes, at most nine fit, and the last one sent is sure to be refused.
  for (int i = 0; i < 20; ++i)
    raw->Send(MessageWriter(Op::RaiseEvent, 4).Int(1).Values({text}).Int(0).Int(2).Take());
  world.Run(100);
  EXPECT_EQ(LastFailure(*raw), net::ErrorCode::LimitReached);
  // Without this, LastFailure would find the refusal of an event and the check on the view would
  // prove nothing.
  raw->received.clear();
  // Leaving does not take room-global events: a view now finds the room full as well.
  raw->Send(MessageWriter(Op::Instantiate, 6).Int(2 * net::kViewsPerActor + 1).String("Car").Val(net::Vector3(0.0f))
                .Val(net::Quaternion(1, 0, 0, 0)).Int(0).Values({text}).Take());
  world.Run(100);
  EXPECT_EQ(LastFailure(*raw), net::ErrorCode::LimitReached);
  // A late joiner's snapshot holds no more than the bound (and the room's few properties).
  auto late = Raw(world, "room");
  ASSERT_EQ(Messages(*late, Op::Joined).size(), 1u);
  EXPECT_LE(Messages(*late, Op::Joined)[0].size(), 2000u + 200u);
  // The lower limit shows that the cache was really filled and kept: a room that had dropped its
  // events would pass the upper limit too.
  EXPECT_GE(Messages(*late, Op::Joined)[0].size(), 1500u);
  EXPECT_FALSE(raw->disconnected);
}

TEST(RoomCache, AnOwnersObjectsFreeTheirShareWhenItLeaves) {
  relay::RelayConfig config = Unthrottled();
  config.maxRoomCacheBytes = 1500;
  NetWorld world({}, config);
  TestClient& ann = world.AddClient("Ann");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  const std::string text(200, 'x');
  // One round stores five objects of over 200 bytes, more than 1000 in all, which fits into 1500.
  // Two rounds would not, so the second succeeds only if the first owner's share was given back
  // when it left.
  for (int round = 0; round < 3; ++round) {
    auto raw = Raw(world, "room");
    // Actor numbers go on counting after a member leaves, so the rounds run as actors 2, 3 and 4.
    // The view ids must lie in the sender's own range.
    const int actor = 2 + round;
    for (int i = 1; i <= 5; ++i)
      raw->Send(MessageWriter(Op::Instantiate, 6).Int(actor * net::kViewsPerActor + i).String("Car")
                    .Val(net::Vector3(0.0f)).Val(net::Quaternion(1, 0, 0, 0)).Int(0).Values({text}).Take());
    world.Run(100);
    EXPECT_EQ(LastFailure(*raw), net::ErrorCode::Ok) << "round " << round;
    raw->Send(MessageWriter(Op::LeaveRoom, 0).Take());
    world.Run(100);
    world.extraServices.clear();  // the raw peer goes with this round
  }
}

TEST(Lobby, ALongListComesInMessagesWithinTheBound) {
  relay::RelayConfig config = Unthrottled();
  config.maxRoomListBytes = 1024;
  NetWorld world({}, config);
  std::vector<std::unique_ptr<RawPeer>> hosts;
  // The hosts are kept in the vector because each is the only member of its room, and the room has
  // to last until the list is read.
  for (int i = 0; i < 40; ++i) {
    hosts.push_back(Raw(world));
    // The property is also named among the lobby keys, which puts its 100 bytes into the list
    // entry. Forty such entries make over 4000 bytes, so messages of at most 1024 bytes must
    // number at least four.
    hosts.back()->Send(MessageWriter(Op::CreateRoom, 2).String("room-" + std::to_string(i)).Array(5).Bool(true)
                           .Bool(true).Int(4).Table({{"rc", std::string(100, 'h')}}).Strings({"rc"}).Take());
  }
  world.Run(300);
  auto member = Raw(world);
  member->Send(MessageWriter(Op::JoinLobby, 0).Take());
  world.Run(100);
  const auto lists = Messages(*member, Op::RoomList);
  EXPECT_GE(lists.size(), 4u);
  for (const auto& m : lists) EXPECT_LE(m.size(), 1024u);
  // Splitting must not lose a room at a message boundary: the names from all messages together
  // have to give the full forty.
  const auto rooms = Listed(*member);
  EXPECT_EQ(rooms.size(), 40u);
}

// --- churn and ghosts -------------------------------------------------------------------------

TEST_F(InRoom, ChurnNeverLocksARoomAndActorNumbersInUseAreNeverReused) {
  auto churner = Raw(world);
  // Past the whole actor space: the count wraps and skips Ann (1) and Bob (2).
  const int cycles = net::kMaxActorNumber + 10;
  for (int i = 0; i < cycles; ++i) {
    // Join and leave are sent without waiting for answers; the relay handles them in the order
    // sent, so each pair is one full visit.
    churner->Send(MessageWriter(Op::JoinRoom, 1).String("room").Take());
    churner->Send(MessageWriter(Op::LeaveRoom, 0).Take());
    // A step now and then lets the relay work through the backlog, and clearing the logs keeps
    // thousands of answers from piling up in the test.
    if (i % 500 == 0) {
      world.Step();
      churner->received.clear();
      ann->rec.log.clear();
    }
  }
  world.Run(500);
  EXPECT_FALSE(churner->disconnected);
  // The wait below counts Joined answers, so those of the churn have to go first.
  churner->received.clear();
  churner->Send(MessageWriter(Op::JoinRoom, 1).String("room").Take());
  ASSERT_TRUE(world.RunUntil([&] { return churner->Count(Op::Joined) == 1; }));
  // The actor number has no fixed offset in the snapshot: the fields before it must be read one by
  // one, in order, to get there.
  MessageReader r(Messages(*churner, Op::Joined)[0], {256, 256, 8192, 6, 1024});
  r.String(), r.Int(0, 255), r.Bool(), r.Bool(), r.Table(), r.Strings();  // name, size, open, visible, properties, lobby keys
  r.Int(1, net::kMaxActorNumber);                                        // master
  const auto actor = r.Int(1, net::kMaxActorNumber);
  // Numbers 1 and 2 still belong to Ann and Bob. After the wrap, a count that ignored members in
  // use would hand one of them out again.
  EXPECT_GT(actor, 2);
  ASSERT_TRUE(world.RunUntil([&] { return ann->client.CurrentRoom()->PlayerCount() == 3; }));
  EXPECT_EQ(bob->client.CurrentRoom()->PlayerCount(), 3);
  EXPECT_TRUE(ann->client.IsMasterClient());
}

TEST(Lobby, ARoomMadeAndGoneWithinOneListWindowLeavesNoGhost) {
  relay::RelayConfig config = Unthrottled();
  config.roomListIntervalMs = 500;
  NetWorld world({}, config);
  TestClient& ann = world.AddClient("Ann", false);
  TestClient& bob = world.AddClient("Bob", false);
  // Starting just after a window closes leaves nearly 500 ms for creating the room, joining the
  // lobby and leaving again before the next list update goes out.
  world.Run(600);  // the list window has just closed
  ann.client.CreateRoom("ghost", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  // Bob enters while the room exists, so he may be told of it on joining. The removal must then
  // reach him even though the room was made and gone between two updates.
  bob.client.JoinLobby();
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.InLobby(); }));
  ann.client.LeaveRoom();
  // Three full list intervals, so a late update that brought the room back would be seen as well.
  world.Run(1500);
  EXPECT_FALSE(bob.client.RoomList().contains("ghost"));
  // A room that lives on reaches the new member with the window's changes.
  ann.client.CreateRoom("lasting", {});
  world.Run(1500);
  EXPECT_TRUE(bob.client.RoomList().contains("lasting"));
}

// --- framing of state bodies ------------------------------------------------------------------

std::vector<std::uint8_t> StateMessage(std::span<const std::uint8_t> body, bool bin16) {
  // Builds the message by hand, as an array of the op and a binary body, to choose the length form
  // freely. The 16-bit form writes the length high byte first, so 126 becomes 0, 126; the 8-bit
  // form has one byte and can describe at most 255.
  std::vector<std::uint8_t> m{0x92, static_cast<std::uint8_t>(Op::State)};
  if (bin16) {
    m.insert(m.end(), {0xC5, static_cast<std::uint8_t>(body.size() >> 8), static_cast<std::uint8_t>(body.size())});
  } else {
    m.insert(m.end(), {0xC4, static_cast<std::uint8_t>(body.size())});
  }
  m.insert(m.end(), body.begin(), body.end());
  return m;
}

// A state body of exactly `bytes` bytes for view `viewId`: one string item padded to length.
std::vector<std::uint8_t> BodyOf(std::size_t bytes, std::int32_t viewId) {
  std::vector<std::uint8_t> body;
  // Lengthens the text one character at a time until the encoded body reaches the size. Where the
  // string's own length prefix grows, the body can jump by more than one byte and miss it, which
  // the check below reports.
  for (std::size_t text = 0; text < bytes; ++text) {
    body = net::EncodeState({viewId, 0, {std::string(text, 's')}});
    if (body.size() >= bytes) break;
  }
  EXPECT_EQ(body.size(), bytes);
  return body;
}

TEST(StateFraming, TheBoundIsOnTheBodyWhateverItsFraming) {
  struct Case {
    std::size_t body;
    bool bin16;
    bool relayed;
  };
  // Sizes lie below, at and just above the bound of 128. Both framings of a size must fare alike,
  // though the 16-bit one makes the whole message a byte longer.
  const Case cases[] = {{126, false, true}, {126, true, true}, {128, false, true}, {128, true, true},
                        {129, false, false}, {129, true, false}};
  for (const Case& c : cases) {
    // A fresh world for each case, because an oversized body costs the sender its connection.
    NetWorld world({}, Unthrottled());  // maxStateBytes 128
    TestClient& ann = world.AddClient("Ann");
    ann.client.CreateRoom("room", {});
    ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
    auto raw = Raw(world, "room");
    const std::int32_t view = 2 * net::kViewsPerActor + 1;
    raw->Send(MessageWriter(Op::Instantiate, 6).Int(view).String("Car").Val(net::Vector3(0.0f))
                  .Val(net::Quaternion(1, 0, 0, 0)).Int(0).Values({}).Take());
    ASSERT_TRUE(world.RunUntil([&] { return ann.client.FindView(view) != nullptr; }));
    int states = 0;
    ann.client.FindView(view)->SetObserver([&](net::Stream&, const net::MessageInfo&) { ++states; });
    raw->Send(StateMessage(BodyOf(c.body, view), c.bin16), net::Channel::Unreliable);
    world.Run(200);
    EXPECT_EQ(states, c.relayed ? 1 : 0) << c.body << (c.bin16 ? " bin16" : " bin8");
    // A body over the bound is treated as a breach that ends the connection, and not just dropped
    // like a state with unusable numbers.
    EXPECT_EQ(raw->disconnected, !c.relayed) << c.body << (c.bin16 ? " bin16" : " bin8");
  }
}

TEST(StateFraming, BatchesCarryBodiesAbove255Bytes) {
  relay::RelayConfig config = Unthrottled();
  config.maxStateBytes = 600;
  config.batchWindowMs = 50;
  NetWorld world({}, config);
  TestClient& ann = world.AddClient("Ann");
  TestClient& bob = world.AddClient("Bob");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  bob.client.JoinRoom("room");
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.InRoom(); }));
  net::View* car = ann.client.Instantiate("Car", {}, {1, 0, 0, 0});
  const std::string big(500, 'b');
  // The number after the text checks the framing: if the length of the long body were cut or
  // misread, the 7 would not be found in its place.
  car->SetObserver([&](net::Stream& s, const net::MessageInfo&) { s.SendNext(big); s.SendNext(7); });
  ASSERT_TRUE(world.RunUntil([&] { return bob.client.FindView(car->ViewId()) != nullptr; }));
  int good = 0;
  bob.client.FindView(car->ViewId())->SetObserver([&](net::Stream& s, const net::MessageInfo&) {
    if (s.ReceiveString() == big && s.ReceiveInt() == 7) ++good;
  });
  world.Run(1000);
  // One second holds twenty batch windows of 50 ms. Half of them must deliver an intact state,
  // which leaves room for start-up and timing.
  EXPECT_GE(good, 10);
  EXPECT_TRUE(bob.client.IsConnected());
}

// --- text and numbers -------------------------------------------------------------------------

TEST_F(InRoom, TextThatIsNotUtf8AndUnusableNumbersAreRefusedAsBadArguments) {
  auto raw = Raw(world, "room");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The raw peer is actor 3 and this id lies in its own range, so a refusal is due to the numbers
  // and not to a view that belongs to someone else.
  const std::int32_t view = 3 * net::kViewsPerActor + 1;
  auto instantiate = [&](net::Vector3 p, net::Quaternion q, std::vector<net::Value> data = {}) {
    return MessageWriter(Op::Instantiate, 6).Int(view).String("Car").Val(p).Val(q).Int(0).Values(data).Take();
  };
  const std::string bad = "Ann\xC3\x28";  // a lead byte without its continuation
  struct Case {
    const char* what;
    std::vector<std::uint8_t> message;
  };
  // Each message is well formed apart from one bad value, so the code InvalidArguments points at
  // that value. The text cases cover different ways to break UTF-8: a character spelled in more
  // bytes than needed, a surrogate half, and a sequence that ends early.
  const Case cases[] = {
      {"nickname", MessageWriter(Op::SetNickName, 1).String(bad).Take()},
      {"overlong slash", MessageWriter(Op::SetNickName, 1).String("\xC0\xAF").Take()},
      {"surrogate", MessageWriter(Op::SetNickName, 1).String("\xED\xA0\x80").Take()},
      {"truncated four-byte", MessageWriter(Op::SetNickName, 1).String("\xF0\x9F\x98").Take()},
      {"property value", MessageWriter(Op::SetPlayerProperties, 2).Int(3).Table({{"cn", bad}}).Take()},
      {"property key", MessageWriter(Op::SetPlayerProperties, 2).Int(3).Table({{bad, 1}}).Take()},
      {"event text", MessageWriter(Op::RaiseEvent, 4).Int(1).Values({bad}).Int(0).Int(0).Take()},
      {"NaN position", instantiate({nan, 0, 0}, {1, 0, 0, 0})},
      {"infinite rotation", instantiate({0, 0, 0}, {inf, 0, 0, 0})},
      {"zero quaternion", instantiate({0, 0, 0}, {0, 0, 0, 0})},
      {"NaN vector in data", instantiate({0, 0, 0}, {1, 0, 0, 0}, {net::Vector3(0, nan, 0)})},
      {"event vector", MessageWriter(Op::RaiseEvent, 4).Int(1).Values({net::Vector3(inf)}).Int(0).Int(0).Take()},
  };
  for (const Case& c : cases) {
    // Clearing per case makes each refusal stand for its own message, since LastFailure would
    // otherwise return the previous one.
    raw->received.clear();
    raw->Send(c.message);
    world.Run(100);
    EXPECT_EQ(LastFailure(*raw), net::ErrorCode::InvalidArguments) << c.what;
  }
  EXPECT_FALSE(raw->disconnected);
  // Room names, from a peer in no room.
  auto outside = Raw(world);
  for (auto message : {MessageWriter(Op::JoinRoom, 1).String(bad).Take(),
                       MessageWriter(Op::CreateRoom, 2).String(bad).Array(5).Bool(true).Bool(true).Int(4).Table({})
                           .Strings({}).Take()}) {
    outside->received.clear();
    outside->Send(message);
    world.Run(100);
    EXPECT_EQ(LastFailure(*outside), net::ErrorCode::InvalidArguments);
  }
  EXPECT_FALSE(outside->disconnected);
  // Only the fixture's room exists, so the refused create left nothing behind. The next checks
  // show the same for Ann: no view, event or property change got through to her.
  EXPECT_EQ(world.server->RoomCount(), 1u);
  EXPECT_EQ(ann->client.FindView(view), nullptr);
  EXPECT_TRUE(ann->rec.events.empty());
  EXPECT_TRUE(ann->rec.playerChanges.empty());
  // Text that is valid UTF-8 passes, whatever its script.
  raw->received.clear();
  // The accepted counterpart, with three-byte and four-byte characters, shows that the check does
  // not simply turn away everything beyond ASCII.
  raw->Send(MessageWriter(Op::SetPlayerProperties, 2).Int(3).Table({{"cn", "ドリフト車 🚗"}}).Take());
  ASSERT_TRUE(world.RunUntil([&] { return !ann->rec.playerChanges.empty(); }));
  EXPECT_EQ(LastFailure(*raw), net::ErrorCode::Ok);
}

TEST_F(InRoom, AStateWithUnusableNumbersIsNotRelayed) {
  auto owner = Raw(world, "room");
  const std::int32_t view = 3 * net::kViewsPerActor + 1;
  owner->Send(MessageWriter(Op::Instantiate, 6).Int(view).String("Car").Val(net::Vector3(0.0f))
                  .Val(net::Quaternion(1, 0, 0, 0)).Int(0).Values({}).Take());
  ASSERT_TRUE(world.RunUntil([&] { return bob->client.FindView(view) != nullptr; }));
  std::vector<float> seen;
  bob->client.FindView(view)->SetObserver([&](net::Stream& s, const net::MessageInfo&) {
    seen.push_back(s.ReceiveVector().x);
  });
  // The counter covers the whole server, so the test compares against its value before the bad
  // state.
  const auto refusedBefore = world.server->Stats().refused;
  // z = 1e6 takes the 32-bit vector form, which can carry a NaN.
  for (float x : {std::numeric_limits<float>::quiet_NaN(), 2.0f}) {
    owner->Send(MessageWriter(Op::State, 1).Bin(net::EncodeState({view, 0, {net::Vector3(x, 0, 1e6f)}})).Take(),
                net::Channel::Unreliable);
    world.Run(100);
  }
  // Two states were sent and one seen. The size is asserted first because the next line reads the
  // first element.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 2.0f);
  EXPECT_GT(world.server->Stats().refused, refusedBefore);
  EXPECT_FALSE(owner->disconnected);
}

// --- crowds and idle connections --------------------------------------------------------------

TEST(Connections, OneAddressHoldsAtMostItsBound) {
  relay::RelayConfig config = Unthrottled();
  config.maxConnectionsPerAddress = 2;
  NetWorld world({}, config);
  auto host = world.network.CreateClient();  // one address, three connections
  std::map<net::PeerId, std::uint32_t> ended;
  // The third connection is one over the bound of two and is the one expected to be ended.
  for (int i = 0; i < 3; ++i) host->Connect("eu");
  // This host is no client of the fixture, so its events have to be polled here on every step.
  // Keying by peer counts each ended connection once.
  world.extraServices.push_back([&] {
    std::vector<net::TransportEvent> events;
    host->Poll(events);
    for (const auto& e : events)
      if (e.kind == net::TransportEvent::Kind::Disconnected) ended[e.peer] = e.reason;
  });
  world.Run(300);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended.begin()->second, static_cast<std::uint32_t>(net::DisconnectReason::MaxCcuReached));
  EXPECT_EQ(world.server->ClientCount(), 2u);
  // Other addresses are not affected.
  TestClient& ann = world.AddClient("Ann");
  EXPECT_TRUE(ann.client.InLobby());
  // The callback holds references to host and ended, which are destroyed before world, so it is
  // removed while they still exist.
  world.extraServices.clear();
}

TEST(Connections, OnlyIdleConnectionsOutsideRoomsAreClosed) {
  relay::RelayConfig config = Unthrottled();
  config.idleTimeoutMs = 3000;
  NetWorld world({}, config);
  TestClient& ann = world.AddClient("Ann");
  ann.client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return ann.client.InRoom(); }));
  auto pinger = Raw(world);
  auto talker = Raw(world);
  // Six seconds are twice the idle limit. Both peers send once a second, but only the nickname
  // counts as activity; a ping alone does not keep a connection outside a room open.
  for (int second = 0; second < 6; ++second) {
    pinger->Send(MessageWriter(Op::Ping, 1).Int(0).Take());
    talker->Send(MessageWriter(Op::SetNickName, 1).String("talker").Take());
    world.Run(1000);
  }
  EXPECT_TRUE(pinger->disconnected);
  EXPECT_EQ(pinger->reason, kServerLogic);
  EXPECT_FALSE(talker->disconnected);
  EXPECT_TRUE(ann.client.InRoom());  // in a room: never idle, whatever it sends
}

}  // namespace
