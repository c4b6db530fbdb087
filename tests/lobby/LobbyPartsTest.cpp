// The lobby's small parts on their own: the track vote, the ping sprite rule, the player row,
// the room list's filter and the nickname dialog.

#include "LobbyFixture.h"

#include "lobby/ChangeNickName.h"
#include "lobby/PingIndicator.h"
#include "lobby/PlayerItemInRoomUI.h"
#include "lobby/TrackVote.h"
#include "platform/engine/Prefs.h"
#include "platform/scripting/EventBus.h"
#include "settings/MultiplayerSettings.h"

#include <set>

namespace {

using lobby::TrackVote;

// Drives single lobby parts directly and compares what they return or show with results worked out
// by hand. The vote count and the ping bounds run over small case tables, while the widgets run
// inside a fixture player's engine context, entered through In. Within a test the order of steps
// matters, because later checks build on what earlier ones left behind: a row already updated
// once, a stored nickname, a running count of broadcasts. The first-launch test makes a bare
// context of its own, since the fixture's player already has a nickname.
TEST(TrackVote, TheHighestCountsWinTiesAndNoVotesLeaveEveryTrack) {
  const std::vector<std::string> tracks{"A", "B", "C"};
  struct Case {
    std::vector<std::string> votes;
    std::vector<std::string> candidates;
  };
  // A, B, A gives A two votes to one, so A stands alone; A, B, B, A is two each, so both stay.
  // With no votes the three tracks tie. Whole vectors are compared, so the order of the candidates
  // counts too.
  const std::vector<Case> cases{
      {{"A", "B", "A"}, {"A"}},
      {{"A", "B", "B", "A"}, {"A", "B"}},
      {{}, {"A", "B", "C"}},
      {{"", ""}, {"A", "B", "C"}},
      {{"Unknown", "C"}, {"C"}},  // a name no track has counts for nothing
  };
  for (const Case& c : cases) EXPECT_EQ(TrackVote::Candidates(tracks, c.votes), c.candidates);
  // A vote for A cannot win when there are no tracks. The call comes before this test has a
  // context, so this case must work without one.
  EXPECT_EQ(TrackVote::Winner({}, {"A"}), "");

  engine::GameContext context;
  engine::ContextScope scope(context);
  std::set<std::string> winners;
  // A and B have one vote each, so either may win. With a fair draw, 200 rounds would miss one of
  // them with a chance of only 2^-199, and C, without a vote, must not turn up.
  for (int i = 0; i < 200; ++i) winners.insert(TrackVote::Winner(tracks, {"A", "B"}));
  EXPECT_EQ(winners, (std::set<std::string>{"A", "B"}));
}

// A ping equal to a bound still gets the better sprite: 50 is very good and 51 only good, 150 is
// medium and 151 bad.
TEST(PingIndicator, EachBoundIsInclusive) {
  GameBalance::MultiplayerSettings s;  // 50, 100, 150
  struct Case {
    int ping;
    // Points into the settings object, so the check is which sprite was chosen, not whether two
    // sprites look alike.
    const GameBalance::Sprite* sprite;
  };
  for (const Case& c : std::vector<Case>{{50, &s.VeryGoodPingSprite()},
                                         {51, &s.GoodPingSprite()},
                                         {100, &s.GoodPingSprite()},
                                         {150, &s.MediumPingSprite()},
                                         {151, &s.BadPingSprite()}})
    EXPECT_EQ(&lobby::PingIndicator::SpriteFor(c.ping, s), c.sprite) << c.ping;
}

class LobbyParts : public lobbytest::LobbyTest {};

// The same row is updated twice, so the second half also proves that parts hidden by the first
// update come back.
TEST_F(LobbyParts, ThePlayerRowShowsPingVoteAndHidesWhatItCannotShow) {
  lobbytest::LobbyPlayer& a = Add("Ann");
  a.In([&] {
    engine::World& world = engine::World::Current();
    // Cloned from the template the room window refers to, so the parts checked below come wired
    // from it.
    auto* row = world.Instantiate(a.lobby.inRoom->PlayerItemUIRef->gameObject(), a.canvas->transform().parent())
                    .GetComponent<lobby::PlayerItemInRoomUI>();
    net::Player p;
    p.actorNumber = 2;
    p.nickName = "<b>Eve</b>";
    p.customProperties = {{"cn", "Coupe"}, {"ir", true}, {"tn", "Nowhere"}};
    // The null callback hides the kick button, and the missing "pt" hides the ping image.
    row->UpdateProperties(p, nullptr);
    EXPECT_EQ(row->PlayerNickNameText->text, "<b>Eve</b>");  // plain text
    EXPECT_TRUE(row->ReadyObject->activeSelf());
    EXPECT_FALSE(row->NotReadyObject->activeSelf());
    EXPECT_FALSE(row->KickButton->gameObject().activeSelf());
    EXPECT_FALSE(row->SelectedTrackHolder->activeSelf());  // unknown track: hidden
    EXPECT_FALSE(row->PingIndicatorImage->gameObject().activeSelf());
    // Replaces the whole table. The ping of 100 lies exactly on the upper bound of good, so the
    // good sprite is still expected.
    p.customProperties = {{"cn", "Coupe"}, {"ir", false}, {"tn", "DriftPark"}, {"pt", 100}};
    row->UpdateProperties(p, [] {});
    EXPECT_TRUE(row->SelectedTrackHolder->activeSelf());
    EXPECT_NE(row->TrackNameText->text.find(": "), std::string::npos);
    EXPECT_TRUE(row->PingIndicatorImage->gameObject().activeSelf());
    EXPECT_EQ(row->PingText->text, "100");
    // The image holds a sprite name, so names are compared here, not addresses.
    EXPECT_EQ(row->PingIndicatorImage->sprite, GameBalance::B::MultiplayerSettings()->GoodPingSprite().name);
    EXPECT_TRUE(row->KickButton->gameObject().activeSelf());
  });
}

TEST_F(LobbyParts, TheRoomListShowsOnlyOpenNormalRoomsWithHostAndAKnownTrack) {
  lobbytest::LobbyPlayer& a = Add("Ann");
  a.OpenLobby();
  Steps(3);
  a.In([&] {
    auto room = [](std::string name, int players, bool open, net::PropertyTable props) {
      net::RoomInfo r;
      r.name = std::move(name);
      r.playerCount = players;
      r.maxPlayers = 4;
      r.isOpen = open;
      r.customProperties = std::move(props);
      return r;
    };
    lobby::RoomListUI& list = *a.lobby.roomList;
    // Only the first entry meets every condition. The others fail in turn: marked as random, no
    // track, closed, no players, and a track name the game does not know.
    list.UpdateRoomList({room("shown", 2, true, {{"rc", "Bob"}, {"tn", "DriftPark"}}),
                         room("random", 2, true, {{"rr", true}}),
                         room("no-track", 1, true, {{"rc", "Bob"}}),
                         room("closed", 1, false, {{"rc", "Bob"}, {"tn", "DriftPark"}}),
                         room("empty", 0, true, {{"rc", "Bob"}, {"tn", "DriftPark"}}),
                         room("unknown", 1, true, {{"rc", "Bob"}, {"tn", "../../etc"}})});
    int shown = 0;
    // The list may hold hidden rows, so only active ones are counted.
    for (auto& row : list.RoomItems)
      if (row->gameObject().activeSelf()) {
        ++shown;
        EXPECT_EQ(row->Room->name, "shown");
        EXPECT_EQ(row->PlayersText->text, "2/4");
      }
    EXPECT_EQ(shown, 1);
    // The room goes from the lobby: its row hides and keeps its room.
    net::RoomInfo gone = room("shown", 0, false, {});
    // A removal arrives as an entry carrying this flag, not as a room missing from the update.
    gone.removedFromList = true;
    list.UpdateRoomList({gone});
    // Must stop here if there are no rows, as front() on an empty container is undefined.
    ASSERT_FALSE(list.RoomItems.empty());
    EXPECT_FALSE(list.RoomItems.front()->gameObject().activeSelf());
    EXPECT_EQ(list.RoomItems.front()->Room->name, "shown");
  });
}

TEST_F(LobbyParts, TheNicknameDialogAppliesCancelsAndAlwaysBroadcasts) {
  lobbytest::LobbyPlayer& a = Add("Ann");
  a.In([&] {
    lobby::ChangeNickName& dialog = lobby::BuildNickNameDialog(a.canvas->transform());
    EXPECT_FALSE(dialog.Holder->activeSelf());  // a nickname is stored: starts hidden
    EXPECT_EQ(dialog.NickNametext->text, "Ann");
    dialog.Show();
    EXPECT_EQ(dialog.InputField->text(), "Ann");
    dialog.InputField->SetText("");
    dialog.ApplyButton->Press();
    EXPECT_EQ(kit::PlayerProfile::NickName(), "Ann");
    // Apply broadcasts even though the name is still Ann, so listeners cannot take the event as
    // proof of a change.
    EXPECT_EQ(scripting::EventBus::Current().Broadcasts("ChangeName"), 1);
    EXPECT_FALSE(dialog.Holder->activeSelf());
    dialog.Show();
    dialog.InputField->SetText("Zed");
    // Cancel drops the typed text: Zed is not stored, and the next Show fills the field from the
    // stored name again.
    dialog.CancelButton->Press();
    EXPECT_EQ(kit::PlayerProfile::NickName(), "Ann");
    dialog.Show();
    EXPECT_EQ(dialog.InputField->text(), "Ann");
    dialog.InputField->SetText("Zed");
    dialog.ApplyButton->Press();
    EXPECT_EQ(kit::PlayerProfile::NickName(), "Zed");
    EXPECT_EQ(dialog.NickNamee, "Zed");
    // Two presses of Apply make two broadcasts; the Cancel between them added none.
    EXPECT_EQ(scripting::EventBus::Current().Broadcasts("ChangeName"), 2);
  });
}

// With no stored nickname, building the dialog makes one up, stores it under "nn" and leaves the
// holder active, where a stored name would have hidden it.
TEST(ChangeNickNameFirstLaunch, KeepsTheScenesStateAndShowsTheGeneratedName) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  engine::GameObject& canvas = engine::UIFactory::CreateCanvas(world, "Canvas");
  ASSERT_FALSE(engine::Prefs::Current().HasKey("nn"));
  lobby::ChangeNickName& dialog = lobby::BuildNickNameDialog(canvas.transform());
  EXPECT_TRUE(dialog.Holder->activeSelf());
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; the
  // rest of the name is generated.
  EXPECT_EQ(dialog.NickNametext->text.rfind("Player ", 0), 0u);
  EXPECT_TRUE(engine::Prefs::Current().HasKey("nn"));
}

}  // namespace

namespace {

// Filling the region list from code must not pass for a choice by the user, or the client would
// drop its connection each time a caption changed. The first half lets steps go by without a
// choice, the second makes one.
TEST_F(LobbyParts, OnlyTheUsersRegionChoiceReconnectsAndItIsStored) {
  lobbytest::LobbyPlayer& a = Add("Ann");
  ToLobby(a);
  // The list was rebuilt by code since (the automatic entry learnt its caption): no reconnect.
  Steps(20);
  EXPECT_TRUE(a.In([&] { return a.client->InLobby(); }));
  EXPECT_EQ(a.In([] { return kit::PlayerProfile::ServerToken(); }), "");
  a.In([&] { a.lobby.roomList->ServerList->Choose(1); });
  EXPECT_EQ(a.In([] { return kit::PlayerProfile::ServerToken(); }), "eu");
  // No steps are run since the choice, so leaving the lobby has to be part of the choice itself.
  EXPECT_FALSE(a.In([&] { return a.client->InLobby(); }));  // reconnecting to the chosen region
  ASSERT_TRUE(RunUntil([&] { return a.In([&] { return a.lobby.roomList->Connected; }); }));
  EXPECT_EQ(a.In([&] { return a.client->CurrentRegion(); }), "eu");
  // The selection must outlast the reconnect, or the list would show a region other than the one
  // in use.
  EXPECT_EQ(a.In([&] { return a.lobby.roomList->ServerList->value(); }), 1);
}

}  // namespace
