// Three relays behind one lobby, sharing a room directory in a real Redis on loopback: rooms
// spread by load, every relay's rooms listed, joins and random joins sent on to the relay that
// holds the room, names unique across relays, a dead relay's rooms dropped, a restarted Redis
// refilled, malformed registrations left out.

#include "net/NetFixture.h"

#include <gtest/gtest.h>
#include <hiredis.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

using nettest::NetWorld;
using nettest::TestClient;

net::RoomOptions Listed(net::PropertyTable properties = {}) {
  net::RoomOptions o;
  o.maxPlayers = 4;
  o.customProperties = std::move(properties);
  for (const auto& [key, value] : o.customProperties) o.customRoomPropertiesForLobby.push_back(key);
  return o;
}

class Directory : public ::testing::Test {
 protected:
  NetWorld world{{}, {}, 3};

  void SetUp() override {
    if (const std::string why = world.DirectoryUnavailable(); !why.empty()) GTEST_SKIP() << why;
  }

  std::vector<relay::RelayServer*> Relays() {
    std::vector<relay::RelayServer*> all{world.server.get()};
    for (auto& r : world.more) all.push_back(r->server.get());
    return all;
  }

  // Steps the network while real time passes too (the directory's expiry runs on Redis's clock).
  bool RunUntilReal(const std::function<bool()>& pred, int maxMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (std::chrono::steady_clock::now() < until) {
      if (pred()) return true;
      world.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
  }

  // Creates one room per name, each from a new client of the first relay, one after another.
  std::vector<TestClient*> CreateRooms(const std::vector<std::string>& names, net::PropertyTable properties = {}) {
    std::vector<TestClient*> creators;
    for (const auto& name : names) {
      TestClient& c = world.AddClient("host " + name, false);
      c.client.CreateRoom(name, Listed(properties));
      EXPECT_TRUE(world.RunUntil([&] { return c.client.InRoom(); })) << name;
      creators.push_back(&c);
    }
    return creators;
  }
};

TEST_F(Directory, RoomsSpreadByLoadAreListedFromAllAndJoinedOnTheirRelay) {
  const auto hosts = CreateRooms({"a", "b", "c"});
  for (auto* relay : Relays()) EXPECT_EQ(relay->RoomCount(), 1u);  // each went to the least loaded
  for (auto* h : hosts) EXPECT_TRUE(h->rec.Has("created"));

  TestClient& dan = world.AddClient("Dan");
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.RoomList().size() == 3; }));
  EXPECT_EQ(dan.client.RoomList().at("c").playerCount, 1);

  TestClient& eve = world.AddClient("Eve");  // stays in the first relay's lobby
  dan.client.JoinRoom("c");  // held by the third relay
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InRoom(); }));
  EXPECT_EQ(dan.client.CurrentRoom()->name, "c");
  EXPECT_EQ(dan.client.CurrentRoom()->PlayerCount(), 2);
  EXPECT_EQ(world.more[1]->server->PlayerCount(), 2u);
  // The game saw one connection and one join, nothing of the move.
  EXPECT_EQ(dan.rec.log, (std::vector<std::string>{"master", "lobby", "joined"}));
  ASSERT_TRUE(world.RunUntil([&] { return hosts[2]->rec.Has("entered 2"); }));
  // Another relay's lobby follows the room as it changes, then as it empties and goes.
  ASSERT_TRUE(world.RunUntil([&] { return eve.client.RoomList().contains("c") && eve.client.RoomList().at("c").playerCount == 2; }));
  hosts[1]->client.LeaveRoom();
  ASSERT_TRUE(world.RunUntil([&] { return !eve.client.RoomList().contains("b"); }));
  EXPECT_EQ(eve.client.RoomList().size(), 2u);

  // Leaving, it stays on that relay, which lists every room as the first did.
  dan.client.LeaveRoom();
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.State() == net::ClientState::ConnectedToMaster; }));
  dan.client.JoinLobby();
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InLobby() && dan.client.RoomList().size() == 2; }));
  dan.client.JoinRoom("a");
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InRoom(); })) << dan.rec.failures.size() << " " << dan.rec.log.back();
  EXPECT_EQ(world.server->PlayerCount(), 2u);
}

TEST_F(Directory, RandomJoinFindsRoomsOnOtherRelaysAndFailsAsARandomJoin) {
  CreateRooms({"a", "b"});
  TestClient& cid = world.AddClient("Cid", false);
  cid.client.CreateRoom("c", Listed({{"mode", "drift"}}));
  ASSERT_TRUE(world.RunUntil([&] { return cid.client.InRoom(); }));
  ASSERT_EQ(world.more[1]->server->RoomCount(), 1u);

  TestClient& dan = world.AddClient("Dan");
  dan.client.JoinRandomRoom({{"mode", "race"}});
  ASSERT_TRUE(world.RunUntil([&] { return !dan.rec.failures.empty(); }));
  EXPECT_EQ(dan.rec.failures.back(), std::make_pair(net::Op::JoinRandom, net::ErrorCode::NoMatchFound));
  EXPECT_TRUE(dan.client.InLobby());

  dan.client.JoinRandomRoom({{"mode", "drift"}});
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InRoom(); }));
  EXPECT_EQ(dan.client.CurrentRoom()->name, "c");

  // A room picked on another relay that fills before the client arrives: the failure is the
  // random join's, and the client is back in the lobby (of the relay it moved to).
  TestClient& eve = world.AddClient("Eve", false);
  eve.client.CreateRoom("solo", [] {
    net::RoomOptions o = Listed({{"mode", "solo"}});
    o.maxPlayers = 2;
    return o;
  }());
  ASSERT_TRUE(world.RunUntil([&] { return eve.client.InRoom(); }));
  TestClient& fay = world.AddClientAt("Fay", "relay2:7782");  // "solo" is on the first relay
  TestClient& gus = world.AddClientAt("Gus", "relay2:7782");
  world.Run(300);
  fay.client.JoinRandomRoom({{"mode", "solo"}});
  gus.client.JoinRandomRoom({{"mode", "solo"}});
  ASSERT_TRUE(world.RunUntil([&] { return fay.client.InRoom() != gus.client.InRoom() && (fay.rec.failures.size() + gus.rec.failures.size()) == 1; }));
  TestClient& loser = fay.client.InRoom() ? gus : fay;
  EXPECT_EQ(loser.rec.failures.back(), std::make_pair(net::Op::JoinRandom, net::ErrorCode::RoomFull));
  EXPECT_TRUE(loser.client.InLobby());
  ASSERT_TRUE(world.RunUntil([&] { return loser.client.RoomList().contains("c"); }));
}

TEST_F(Directory, NamesAreUniqueAcrossRelays) {
  CreateRooms({"a"});
  TestClient& bob = world.AddClientAt("Bob", "relay3:7783", false);
  bob.client.CreateRoom("a", Listed());
  ASSERT_TRUE(world.RunUntil([&] { return !bob.rec.failures.empty(); }));
  EXPECT_EQ(bob.rec.failures.back(), std::make_pair(net::Op::CreateRoom, net::ErrorCode::RoomExists));

  // Two creators of one name at once on two relays: one room, one refusal.
  TestClient& cid = world.AddClientAt("Cid", "relay2:7782", false);
  TestClient& dan = world.AddClientAt("Dan", "relay3:7783", false);
  cid.client.CreateRoom("same", Listed());
  dan.client.CreateRoom("same", Listed());
  ASSERT_TRUE(world.RunUntil([&] { return cid.client.InRoom() != dan.client.InRoom() && cid.rec.failures.size() + dan.rec.failures.size() == 1; }));
  TestClient& refused = cid.client.InRoom() ? dan : cid;
  EXPECT_EQ(refused.rec.failures.back(), std::make_pair(net::Op::CreateRoom, net::ErrorCode::RoomExists));
  std::size_t rooms = 0;
  for (auto* relay : Relays()) rooms += relay->RoomCount();
  EXPECT_EQ(rooms, 2u);
}

TEST_F(Directory, AKilledRelaysRoomsGoAndTheOthersGoOn) {
  const auto hosts = CreateRooms({"a", "b", "c"});
  TestClient& dan = world.AddClient("Dan");
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.RoomList().size() == 3; }));

  world.more[1]->running = false;  // the third relay's process dies: it answers nothing more
  ASSERT_TRUE(RunUntilReal([&] { return hosts[2]->rec.cause != net::DisconnectCause::None; }, 15000));
  EXPECT_EQ(hosts[2]->rec.cause, net::DisconnectCause::ClientTimeout);
  ASSERT_TRUE(RunUntilReal([&] { return !dan.client.RoomList().contains("c"); }));
  EXPECT_TRUE(dan.client.RoomList().contains("a"));
  EXPECT_TRUE(dan.client.RoomList().contains("b"));
  EXPECT_TRUE(hosts[0]->client.InRoom());
  EXPECT_TRUE(hosts[1]->client.InRoom());

  dan.client.JoinRoom("c");
  ASSERT_TRUE(world.RunUntil([&] { return !dan.rec.failures.empty(); }));
  EXPECT_EQ(dan.rec.failures.back(), std::make_pair(net::Op::JoinRoom, net::ErrorCode::RoomNotFound));

  // A new relay takes the next room at once; the name of the dead relay's room is free again.
  relay::RelayServer& fresh = *world.AddRelay().server;
  dan.client.CreateRoom("c", Listed());
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InRoom(); }));
  EXPECT_EQ(fresh.RoomCount(), 1u);
}

TEST_F(Directory, RestartedRedisIsRefilledAndAnUnreachableOneIsAClearError) {
  CreateRooms({"a", "b", "c"});
  TestClient& dan = world.AddClient("Dan");
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.RoomList().size() == 3; }));

  nettest::SharedRedis().Stop();
  dan.client.CreateRoom("d", Listed());
  ASSERT_TRUE(world.RunUntil([&] { return !dan.rec.failures.empty(); }, 1000));
  EXPECT_EQ(dan.rec.failures.back(), std::make_pair(net::Op::CreateRoom, net::ErrorCode::ServiceUnavailable));
  dan.client.JoinRoom("b");
  ASSERT_TRUE(world.RunUntil([&] { return dan.rec.failures.size() == 2; }, 1000));
  EXPECT_EQ(dan.rec.failures.back(), std::make_pair(net::Op::JoinRoom, net::ErrorCode::ServiceUnavailable));
  EXPECT_TRUE(dan.client.InLobby());

  ASSERT_TRUE(nettest::SharedRedis().Start());  // empty: every relay lists its rooms again
  ASSERT_TRUE(RunUntilReal([&] {
    relay::RedisDirectory reader(nettest::DirectoryFor("reader:1", world.Prefix()));
    const relay::RoomsByRelay* rooms = reader.Rooms();
    return rooms && rooms->size() == 3 && std::all_of(rooms->begin(), rooms->end(), [](const auto& r) { return r.second.size() == 1; });
  }));
  dan.client.JoinRoom("c");
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InRoom(); }));
  EXPECT_EQ(world.more[1]->server->PlayerCount(), 2u);
}

// The relays share one clock, so the server time a client sees runs on without a jump when it is
// sent to another relay, even one started long after the first; and a car streamed from there
// reaches a player of that relay as promptly as from anyone there.
TEST_F(Directory, AClientSentToAnotherRelayKeepsItsServerTime) {
  CreateRooms({"a", "b", "c"});
  world.Run(3000);
  relay::RelayServer& fresh = *world.AddRelay().server;
  EXPECT_EQ(fresh.ServerTimeMs(), world.server->ServerTimeMs());

  TestClient& eve = world.AddClient("Eve");
  world.Run(1000);
  eve.client.CreateRoom("d", Listed());  // the fresh relay carries least: Eve is sent there
  std::uint64_t last = eve.client.ServerTimeMs();
  std::int64_t fastest = 0, slowest = 1000;
  ASSERT_TRUE(world.RunUntil([&] {
    const std::uint64_t now = eve.client.ServerTimeMs();
    const std::int64_t step = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(last);
    fastest = std::max(fastest, step);
    slowest = std::min(slowest, step);
    last = now;
    return eve.client.InRoom();
  }));
  EXPECT_EQ(fresh.RoomCount(), 1u);
  EXPECT_GE(slowest, 0);   // never back
  EXPECT_LE(fastest, 20);  // nor forward by more than a step of 10 ms and a correction
  world.Run(1000);
  EXPECT_NEAR(static_cast<double>(eve.client.ServerTimeMs()), static_cast<double>(fresh.ServerTimeMs()), 5.0);

  TestClient& fay = world.AddClientAt("Fay", "relay4:7784", false);  // straight to the fresh relay
  fay.client.JoinRoom("d");
  ASSERT_TRUE(world.RunUntil([&] { return fay.client.InRoom(); }));
  net::View* car = eve.client.Instantiate("Car", {}, {1, 0, 0, 0});
  car->SetObserver([](net::Stream& stream, const net::MessageInfo&) { stream.SendNext(1.0f); });
  ASSERT_TRUE(world.RunUntil([&] { return fay.client.FindView(car->ViewId()) != nullptr; }));
  double minLag = 1e9, maxLag = -1e9;
  fay.client.FindView(car->ViewId())->SetObserver([&](net::Stream& stream, const net::MessageInfo& info) {
    stream.ReceiveFloat();
    const double lag = fay.client.Time() - info.SentTime();
    minLag = std::min(minLag, lag);
    maxLag = std::max(maxLag, lag);
  });
  world.Run(1000);
  EXPECT_GE(minLag, -0.005);
  EXPECT_LT(maxLag, 0.1);
}

TEST_F(Directory, MalformedRegistrationsAndEntriesAreLeftOut) {
  CreateRooms({"a"});
  world.Run(300);
  redisContext* c = redisConnect("127.0.0.1", nettest::SharedRedis().Port());
  ASSERT_TRUE(c && !c->err);
  const std::string p = world.Prefix();
  for (const std::string bad : {"nohost", "evil:0", "ok:1"}) {
    freeReplyObject(redisCommand(c, "SADD %s %s", (p + "relays").c_str(), bad.c_str()));
    freeReplyObject(redisCommand(c, "HSET %s address %s players %s rooms 0", (p + "relay:" + bad).c_str(), bad.c_str(),
                                 bad == "ok:1" ? "-5" : "0"));
  }
  freeReplyObject(redisCommand(c, "HSET %s junk %s", (p + "rooms:relay1:7781").c_str(), "\x01\x02"));
  redisFree(c);

  relay::RedisDirectory reader(nettest::DirectoryFor("reader:1", p));
  const auto relays = reader.Relays();
  ASSERT_TRUE(relays);
  EXPECT_EQ(relays->size(), 3u);  // the three real ones only
  for (const auto& r : *relays) EXPECT_TRUE(r.address.starts_with("relay"));
  const relay::RoomsByRelay* rooms = reader.Rooms();
  ASSERT_TRUE(rooms);
  std::vector<std::string> names;
  for (const auto& [address, held] : *rooms)
    for (const auto& room : held) names.push_back(room.name);
  EXPECT_EQ(names, std::vector<std::string>{"a"});

  TestClient& dan = world.AddClient("Dan", false);  // a create never goes to a bad registration
  dan.client.CreateRoom("d", Listed());
  ASSERT_TRUE(world.RunUntil([&] { return dan.client.InRoom(); }));
}

// Every room a reader lists, by name, as "relay players".
std::map<std::string, std::string> Listing(relay::RedisDirectory& reader) {
  std::map<std::string, std::string> out;
  const relay::RoomsByRelay* rooms = reader.Rooms();
  EXPECT_TRUE(rooms);
  if (!rooms) return out;
  for (const auto& [address, held] : *rooms)
    for (const auto& room : held) EXPECT_TRUE(out.emplace(room.name, address + " " + std::to_string(room.playerCount)).second);
  return out;
}

// A reader that follows the relays' change logs lists what a reader starting afresh lists, after
// small changes (read one by one), after more changes than a log keeps (read in full again), and
// after the store lost everything and the relays listed their rooms anew.
TEST(DirectoryReader, FollowsChangesAsAFreshReadWouldSeeThem) {
  if (const std::string why = nettest::SharedRedis().Unavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string prefix = "reader-follows:";
  relay::RedisDirectory one(nettest::DirectoryFor("one:1", prefix)), two(nettest::DirectoryFor("two:2", prefix));
  relay::RedisDirectory reader(nettest::DirectoryFor("reader:1", prefix));
  const auto room = [](const std::string& name, int players) {
    relay::DirectoryRoom r;
    r.name = name;
    r.playerCount = players;
    r.maxPlayers = 8;
    return r;
  };
  const auto fresh = [&] {
    relay::RedisDirectory other(nettest::DirectoryFor("reader:2", prefix));
    return Listing(other);
  };
  ASSERT_TRUE(one.Register(0, 0));
  ASSERT_TRUE(two.Register(0, 0));
  ASSERT_TRUE(one.Publish({room("a", 1), room("b", 2), room("c", 3)}, {}, 6, 3));
  ASSERT_TRUE(two.Publish({room("d", 1)}, {}, 1, 1));
  EXPECT_EQ(Listing(reader), fresh());

  struct Step {
    const char* what;
    std::function<void()> change;
    std::string name, listed;  // one room the step leaves, as Listing shows it ("" for gone)
  };
  const std::vector<Step> steps = {
      {"a room changed", [&] { one.Publish({room("b", 5)}, {}, 9, 3); }, "b", "one:1 5"},
      {"a room removed, another added", [&] { one.Publish({room("e", 1)}, {"a"}, 9, 3); }, "a", ""},
      {"several publications between reads", [&] {
         two.Publish({room("f", 2)}, {}, 3, 2);
         two.Publish({}, {"d"}, 2, 1);
         one.Publish({room("c", 7), room("a", 1)}, {"e"}, 13, 3);
       }, "c", "one:1 7"},
      {"a room removed and written again", [&] {
         one.Publish({}, {"c"}, 6, 2);
         one.Publish({room("c", 2)}, {}, 8, 3);
       }, "c", "one:1 2"},
      {"more names than a change log keeps", [&] {
         for (std::size_t i = 0; i < relay::RedisDirectory::kChangeLogSize + 10; ++i)
           two.Publish({room("many " + std::to_string(i), 1)}, {}, i, i);
         two.Publish({room("f", 4)}, {"many 0"}, 0, 0);
       }, "f", "two:2 4"},
      {"a registration made anew (expired, or the store restarted)", [&] {
         redisContext* c = redisConnect("127.0.0.1", nettest::SharedRedis().Port());
         ASSERT_TRUE(c && !c->err);
         for (const char* key : {"relay:one:1", "rooms:one:1", "changes:one:1", "claims:one:1"})
           freeReplyObject(redisCommand(c, "DEL %s", (prefix + key).c_str()));
         redisFree(c);
         ASSERT_TRUE(one.Register(0, 0));  // lost: its version counts from the start again,
         for (int i = 1; i <= 20; ++i) one.Publish({room("a", i)}, {}, 3, 1);  // past what the reader saw
       }, "b", ""},
  };
  for (const Step& step : steps) {
    step.change();
    const auto seen = Listing(reader);
    EXPECT_EQ(seen, fresh()) << step.what;
    EXPECT_EQ(seen.contains(step.name) ? seen.at(step.name) : "", step.listed) << step.what;
  }
}

TEST(DirectorySettings, MalformedAddressesAreRefused) {
  relay::DirectorySettings s;
  s.publicAddress = "10.0.0.2:7781";
  for (const std::string bad : {"", "redis://", "redis://host", "redis://host:0", "redis://host:99999", "redis://a b:1"}) {
    s.redis = bad;
    EXPECT_FALSE(s.Check().empty()) << bad;
  }
  s.redis = "redis://127.0.0.1:6379";
  EXPECT_EQ(s.Check(), "");
  for (const std::string bad : {"", "10.0.0.2", ":7781", "host:port", "a;b:1"}) {
    s.publicAddress = bad;
    EXPECT_FALSE(s.Check().empty()) << bad;
  }
}

}  // namespace
