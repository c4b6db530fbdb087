/*
 * Checks the property keys, room options and start event that lobby clients exchange, first on
 * hand-made values and then between clients on a simulated network. In the shared fixture Ann
 * creates a random room as actor 1 and Bob joins it as actor 2, and each client's record collects
 * the changes and events it receives. Results arrive only while the world runs, so a request is
 * followed by a wait for its effect before anything is checked. The last test puts a client into
 * an engine context and sets a property without naming that client.
 */
#include "lobby/CustomPropertyExtentions.h"
#include "lobby/RoomProtocol.h"
#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkService.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using lobby::CustomPropertyExtentions;
using lobby::RoomProtocol;

TEST(RoomProtocol, ReadersTreatAWrongTypeAsAbsent) {
  net::Player p;
  // "cn" holds a number, "ir" a text and "pt" a float, so their readers give nullopt; 1.5 is not
  // rounded to a ping. "tn" is missing altogether and reads the same way.
  p.customProperties = {{"cn", 5}, {"cci", 2}, {"ir", "yes"}, {"il", true}, {"pt", 1.5f}};
  EXPECT_EQ(RoomProtocol::GetCarName(p), std::nullopt);
  EXPECT_EQ(RoomProtocol::GetCarColorIndex(p), 2);
  EXPECT_EQ(RoomProtocol::GetIsReady(p), std::nullopt);
  EXPECT_EQ(RoomProtocol::GetIsLoaded(p), true);
  EXPECT_EQ(RoomProtocol::GetPlayerPing(p), std::nullopt);
  EXPECT_EQ(RoomProtocol::GetTrackVote(p), std::nullopt);
  // The integer 1 does not count as true; the flag must be a real bool.
  EXPECT_FALSE(RoomProtocol::IsRandomRoom({{"rr", 1}}));
  EXPECT_TRUE(RoomProtocol::IsRandomRoom({{"rr", true}}));
}

TEST(RoomProtocol, RoomOptionsAndNames) {
  auto normal = RoomProtocol::NormalRoomOptions("Ann", "Track1", 4);
  // Stops the test on an empty optional, which the lines below would otherwise dereference.
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->customProperties, (net::PropertyTable{{"rc", "Ann"}, {"tn", "Track1"}}));
  // Properties show up in room lists only if named here, and the lobby needs host and track to
  // list a room.
  EXPECT_EQ(normal->customRoomPropertiesForLobby, (std::vector<std::string>{"rc", "tn"}));
  EXPECT_EQ(normal->maxPlayers, 4);
  EXPECT_TRUE(normal->isOpen && normal->isVisible);

  engine::LogCapture log;
  EXPECT_FALSE(RoomProtocol::NormalRoomOptions("Ann", "", 4));
  GameBalance::MultiplayerSettings noTracks;
  EXPECT_FALSE(RoomProtocol::NormalRoomOptions("Ann", noTracks));
  // One error from each refused call, so both overloads report the missing track.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "tracks is empty"));
  // A random room needs no track, so the settings refused above still give valid options here.
  EXPECT_EQ(RoomProtocol::RandomRoomOptions(noTracks).maxPlayers, 4);

  const auto random = RoomProtocol::RandomRoomOptions(4);
  EXPECT_EQ(random.customProperties, (net::PropertyTable{{"rr", true}}));
  EXPECT_EQ(random.customRoomPropertiesForLobby, std::vector<std::string>{"rr"});

  // The shape of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string a = RoomProtocol::NewRoomName();
  EXPECT_TRUE(std::regex_match(a, guid)) << a;
  EXPECT_NE(a, RoomProtocol::NewRoomName());
}

class ProtocolInRoom : public ::testing::Test {
 protected:
  nettest::NetWorld world;
  nettest::TestClient* ann = nullptr;
  nettest::TestClient* bob = nullptr;
  void SetUp() override {
    ann = &world.AddClient("Ann");
    bob = &world.AddClient("Bob");
    ann->client.CreateRoom(RoomProtocol::NewRoomName(), RoomProtocol::RandomRoomOptions(4));
    ASSERT_TRUE(world.RunUntil([&] { return ann->client.InRoom(); }));
    bob->client.JoinRandomRoom(RoomProtocol::RandomRoomFilter());
    // Waits for Ann's view as well, since Bob may be in the room before her client hears of him,
    // and the tests look at Bob through Ann.
    ASSERT_TRUE(world.RunUntil([&] { return bob->client.InRoom() && ann->client.CurrentRoom()->PlayerCount() == 2; }));
  }
};

TEST_F(ProtocolInRoom, PairsSetInOneChangeMergedIntoExistingProperties) {
  const net::Player& me = *bob->client.LocalPlayer();
  ASSERT_TRUE(CustomPropertyExtentions::SetCustomProperties(bob->client, me, RoomProtocol::TrackName, "Track1"));
  ASSERT_TRUE(CustomPropertyExtentions::SetCustomProperties(
      bob->client, me, {RoomProtocol::CarNameValue("Drifter"), RoomProtocol::CarColorIndexValue(2),
                        RoomProtocol::IsReadyValue(false)}));
  // Two calls make two changes, however many pairs each carries; sending the three pairs singly
  // would have made four.
  ASSERT_TRUE(world.RunUntil([&] { return ann->rec.playerChanges.size() == 2 && bob->rec.playerChanges.size() == 2; }));
  // The second change carries only its own keys. The vote from the first is still found on the
  // player below, so changes merge and do not replace.
  EXPECT_EQ(ann->rec.playerChanges[1].second.Keys(), (std::vector<std::string>{"cn", "cci", "ir"}));
  const net::Player& seen = *ann->client.CurrentRoom()->GetPlayer(2);
  EXPECT_EQ(RoomProtocol::GetTrackVote(seen), "Track1");
  EXPECT_EQ(RoomProtocol::GetCarName(seen), "Drifter");
  EXPECT_EQ(RoomProtocol::GetIsReady(seen), false);

  engine::LogCapture log;
  // One key given two values has no clear meaning, so the whole call is refused and logged.
  EXPECT_FALSE(CustomPropertyExtentions::SetCustomProperties(
      bob->client, me, {RoomProtocol::IsReadyValue(true), RoomProtocol::IsReadyValue(false)}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "twice"));
  // Another player's properties are never set.
  EXPECT_FALSE(CustomPropertyExtentions::SetCustomProperties(bob->client, *bob->client.CurrentRoom()->GetPlayer(1),
                                                             RoomProtocol::IsReady, true));
  // Gives a change sent by mistake time to arrive; without this the count would be 2 simply
  // because nothing had travelled yet.
  world.Run(500);
  EXPECT_EQ(ann->rec.playerChanges.size(), 2u);
}

TEST_F(ProtocolInRoom, StartEventReachesEveryoneIncludingTheSender) {
  ASSERT_TRUE(RoomProtocol::RaiseStartGame(ann->client));
  ASSERT_TRUE(world.RunUntil([&] { return !ann->rec.events.empty() && !bob->rec.events.empty(); }));
  EXPECT_EQ(ann->rec.events[0].code, RoomProtocol::StartGame);
  // The sender is an actor number: 1 is Ann, who created the room.
  EXPECT_EQ(bob->rec.events[0].sender, 1);

  // A late joiner never gets it.
  auto& cid = world.AddClient("Cid");
  cid.client.JoinRandomRoom(RoomProtocol::RandomRoomFilter());
  ASSERT_TRUE(world.RunUntil([&] { return cid.client.InRoom(); }));
  // Runs on after the join, so that an event replayed to newcomers would have shown up by now.
  world.Run(500);
  EXPECT_TRUE(cid.rec.events.empty());
}

TEST(CustomPropertyExtentions, UsesTheCurrentContextsClient) {
  nettest::NetWorld world;
  engine::GameContext context;
  engine::ContextScope scope(context);
  net::Client& client = context.Get<net::NetworkService>().Install(world.network.Clock(),
                                                                    [&] { return world.network.CreateClient(); });
  client.Connect(world.Settings());
  // This client was not made by AddClient, so the hook services it whenever the world runs; the
  // waits below depend on that.
  world.extraServices.push_back([&] { client.Service(); });
  ASSERT_TRUE(world.RunUntil([&] { return client.IsConnectedAndReady(); }));
  client.CreateRoom("room", {});
  ASSERT_TRUE(world.RunUntil([&] { return client.InRoom(); }));
  EXPECT_EQ(&net::NetworkService::Current(), &client);
  // No client is passed: the call has to find the one installed in the current context.
  CustomPropertyExtentions::SetCustomProperties(*client.LocalPlayer(), RoomProtocol::PlayerPing, 42);
  ASSERT_TRUE(world.RunUntil([&] { return RoomProtocol::GetPlayerPing(*client.LocalPlayer()).has_value(); }));
  EXPECT_EQ(RoomProtocol::GetPlayerPing(*client.LocalPlayer()), 42);
  // The hook refers to a client reached through the context, which is destroyed before the world,
  // so it is dropped while that client still exists.
  world.extraServices.clear();
}

}  // namespace
