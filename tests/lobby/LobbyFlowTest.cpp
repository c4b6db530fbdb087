// Four players walk the lobby's windows over the in-memory network: room list, create and join,
// random rooms, the room screen with cars, tracks, votes, ready and kick, the start, the master's
// migration, the room check after a race, and lost connections shown as messages.

#include "LobbyFixture.h"

#include "lobby/CheckRoomInMainMenu.h"
#include "lobby/PlayerItemInRoomUI.h"
#include "lobby/RoomProtocol.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/kit/data/WorldLoading.h"

namespace lobbytest {
namespace {

using lobby::RoomProtocol;

lobby::RoomItemUI* ShownRow(LobbyPlayer& p) {
  return p.In([&]() -> lobby::RoomItemUI* {
    for (auto& row : p.lobby.roomList->RoomItems)
      if (row && row->gameObject().activeSelf()) return row.Get();
    return nullptr;
  });
}

lobby::InRoomUI* Screen(LobbyPlayer& p) {
  return p.In([&]() -> lobby::InRoomUI* {
    if (p.lobby.inRoom->gameObject().activeSelf()) return p.lobby.inRoom;
    if (p.lobby.inRandomRoom->gameObject().activeSelf()) return p.lobby.inRandomRoom;
    return nullptr;
  });
}

// The car stand-in window answers with the first multiplayer car.
void ChooseCar(LobbyPlayer& p) {
  p.In([&] {
    lobby::InRoomUI* screen = p.lobby.inRoom->gameObject().activeSelf() ? p.lobby.inRoom : p.lobby.inRandomRoom;
    auto car = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Coupe");
    screen->OnSelectCar(car.get());
  });
}

void PressReady(LobbyPlayer& p) {
  p.In([&] { Screen(p)->ReadyButton->Press(); });
}

bool Ready(LobbyPlayer& p) {
  return p.In([&] {
    const net::Player* local = p.client->LocalPlayer();
    return local && RoomProtocol::GetIsReady(*local).value_or(false);
  });
}

int ShownRows(LobbyPlayer& p) {
  return p.In([&] {
    int n = 0;
    for (auto& [actor, row] : Screen(p)->Players)
      if (row && row->gameObject().activeSelf()) ++n;
    return n;
  });
}

TEST_F(LobbyTest, NormalRoomCreateJoinKickAndStartBehindTheCarWindow) {
  LobbyPlayer& a = Add("Ann");
  LobbyPlayer& b = Add("Bob");
  LobbyPlayer& c = Add("Cid");
  LobbyPlayer& d = Add("Dee");
  for (auto& p : players) ToLobby(*p);

  // The automatic region entry learns the connected region's caption.
  EXPECT_EQ(a.In([&] { return a.lobby.roomList->ServerList->options().front(); }), "(Auto) Europe");

  a.In([&] { a.lobby.roomList->CreateRoomButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(a) == a.lobby.inRoom; }));
  // The room screen opened the car window at once.
  ASSERT_TRUE(RunUntil([&] { return a.Current() == a.carWindow; }));
  ChooseCar(a);
  ASSERT_TRUE(RunUntil([&] { return a.Current() == a.lobby.manager && ShownRows(a) == 1; }));

  // The others see the room with its host and count, and join it by its row.
  for (LobbyPlayer* p : {&b, &c, &d}) {
    ASSERT_TRUE(RunUntil([&] { return ShownRow(*p) != nullptr; }));
    EXPECT_EQ(p->In([&] { return ShownRow(*p)->HostNickNameText->text; }), "Ann");
    p->In([&] { ShownRow(*p)->OnClickButton->Press(); });
    ASSERT_TRUE(RunUntil([&] { return Screen(*p) == p->lobby.inRoom; }));
    ChooseCar(*p);
  }
  ASSERT_TRUE(RunUntil([&] { return ShownRows(a) == 4 && ShownRows(d) == 4; }));

  // Only the master sees the track button and kick buttons; its own row's cannot be pressed.
  EXPECT_TRUE(a.In([&] { return a.lobby.inRoom->SelectTrackButton->gameObject().activeSelf(); }));
  EXPECT_FALSE(b.In([&] { return b.lobby.inRoom->SelectTrackButton->gameObject().activeSelf(); }));
  EXPECT_FALSE(a.In([&] { return a.lobby.inRoom->Players[a.Actor()]->KickButton->interactable; }));
  EXPECT_FALSE(b.In([&] { return b.lobby.inRoom->Players[c.Actor()]->KickButton->gameObject().activeSelf(); }));

  // The master sets the track.
  a.In([&] { a.lobby.inRoom->OnSelectTrack(GameBalance::AssetDatabase::Current().Find<GameBalance::TrackPreset>("DriftPark").get()); });
  ASSERT_TRUE(RunUntil([&] {
    return b.In([&] { return b.lobby.inRoom->SelectedTrackText->text; }).find("Drift") != std::string::npos;
  }));

  // The master kicks Dee; Dee sees why the connection ended, in a box with one button.
  const int dee = d.Actor();
  a.In([&] { a.lobby.inRoom->Players[dee]->KickButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return d.In([&] { return ui::MessageBox::HasActiveMessageBox(); }); }));
  EXPECT_EQ(d.Message(), "DisconnectByServerLogic");
  EXPECT_FALSE(d.In([&] { return ui::MessageBox::ActiveMessageBox()->ApplyButton->gameObject().activeSelf(); }));
  ASSERT_TRUE(RunUntil([&] { return ShownRows(a) == 3; }));

  // Cid is ready and goes to the car window; the start still reaches it there.
  PressReady(c);
  ASSERT_TRUE(RunUntil([&] { return Ready(c); }));
  c.In([&] { c.lobby.inRoom->SelectCarButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return c.Current() == c.carWindow && !c.In([&] { return c.lobby.manager->isActiveAndEnabled(); }); }));
  // A lone ready master does not start; the master counts like everyone.
  PressReady(b);
  Steps(10);
  EXPECT_FALSE(a.In([&] { return a.lobby.inRoom->WaitStartGame; }));
  PressReady(a);
  ASSERT_TRUE(RunUntil([&] { return c.In([] { return kit::WorldLoading::IsMultiplayer(); }); }));
  EXPECT_TRUE(a.In([&] { return a.lobby.inRoom->WaitStartGame; }));
  for (LobbyPlayer* p : {&a, &b, &c}) {
    RunUntil([&] { return p->In([] { return kit::WorldLoading::LoadingTrack() != nullptr; }); });
    EXPECT_EQ(p->In([] { return kit::WorldLoading::LoadingTrack() ? kit::WorldLoading::LoadingTrack()->name() : ""; }),
              "DriftPark");
  }
  // Readiness is reset by the start, and the room is closed and hidden.
  ASSERT_TRUE(RunUntil([&] { return !Ready(a) && !Ready(b) && !Ready(c); }));
  EXPECT_FALSE(b.In([&] { return b.client->CurrentRoom()->isOpen || b.client->CurrentRoom()->isVisible; }));
}

TEST_F(LobbyTest, RandomRoomsVoteMigrateTheMasterAndCloseBeforeTheStart) {
  LobbyPlayer& a = Add("Ann");
  LobbyPlayer& b = Add("Bob");
  LobbyPlayer& c = Add("Cid");
  LobbyPlayer& d = Add("Dee");
  for (auto& p : players) ToLobby(*p);

  // No random room yet: Ann's random join makes one, without a message.
  a.In([&] { a.lobby.roomList->ConnectToRandomRoomButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(a) == a.lobby.inRandomRoom; }));
  EXPECT_FALSE(a.In([] { return ui::MessageBox::HasActiveMessageBox(); }));
  ChooseCar(a);
  for (LobbyPlayer* p : {&b, &c}) {
    p->In([&] { p->lobby.roomList->ConnectToRandomRoomButton->Press(); });
    ASSERT_TRUE(RunUntil([&] { return Screen(*p) == p->lobby.inRandomRoom; }));
    ChooseCar(*p);
  }
  // A random room is never listed.
  EXPECT_EQ(ShownRow(d), nullptr);
  ASSERT_TRUE(RunUntil([&] { return ShownRows(a) == 3 && ShownRows(c) == 3; }));
  // Everyone sees the track button; no row has a kick button.
  EXPECT_TRUE(c.In([&] { return c.lobby.inRandomRoom->SelectTrackButton->gameObject().activeSelf(); }));
  EXPECT_FALSE(a.In([&] { return a.lobby.inRandomRoom->Players[b.Actor()]->KickButton->gameObject().activeSelf(); }));

  // Votes: one for Coastline, one for DriftPark, Cid none; the rows show them.
  auto vote = [&](LobbyPlayer& p, const char* track) {
    p.In([&] { p.lobby.inRandomRoom->OnSelectTrack(GameBalance::AssetDatabase::Current().Find<GameBalance::TrackPreset>(track).get()); });
  };
  vote(a, "Coastline");
  vote(b, "DriftPark");
  ASSERT_TRUE(RunUntil([&] {
    return c.In([&] { return c.lobby.inRandomRoom->Players[b.Actor()]->SelectedTrackHolder->activeSelf(); });
  }));
  EXPECT_FALSE(c.In([&] { return c.lobby.inRandomRoom->Players[c.Actor()]->SelectedTrackHolder->activeSelf(); }));

  // Ann leaves through the back question; the master moves on, on the room screen.
  engine::LogCapture log;
  a.In([&] { a.windows->OnBack(); });
  ASSERT_TRUE(a.In([] { return ui::MessageBox::HasActiveMessageBox(); }));
  EXPECT_EQ(a.Message(), "leave the room?");
  a.In([&] { a.windows->OnBack(); });  // a box is open already: nothing more
  a.In([] { ui::MessageBox::ActiveMessageBox()->ApplyButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return a.In([&] { return a.lobby.roomList->gameObject().activeSelf(); }); }));
  ASSERT_TRUE(RunUntil([&] { return b.In([&] { return b.client->IsMasterClient(); }) || c.In([&] { return c.client->IsMasterClient(); }); }));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "New master is player ["));
  LobbyPlayer& master = b.In([&] { return b.client->IsMasterClient(); }) ? b : c;
  EXPECT_TRUE(RunUntil([&] {
    return c.In([&] { return RoomProtocol::GetRoomCreator(c.client->CurrentRoom()->customProperties); }) ==
           master.In([] { return kit::PlayerProfile::NickName(); });
  }));

  // Both ready: the master closes the room and starts; Dee, asking for a random room at that
  // moment, finds none and makes its own.
  PressReady(b);
  PressReady(c);
  ASSERT_TRUE(RunUntil([&] { return master.In([&] { return master.lobby.inRandomRoom->WaitStartGame; }); }));
  d.In([&] { d.lobby.roomList->ConnectToRandomRoomButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(d) == d.lobby.inRandomRoom; }));
  EXPECT_EQ(d.In([&] { return d.client->CurrentRoom()->PlayerCount(); }), 1);
  EXPECT_FALSE(d.In([] { return kit::WorldLoading::IsMultiplayer(); }));
  // The winner is one of the tied votes.
  ASSERT_TRUE(RunUntil([&] { return c.In([] { return kit::WorldLoading::LoadingTrack() != nullptr; }); }));
  const std::string won = c.In([] { return kit::WorldLoading::LoadingTrack()->name(); });
  EXPECT_TRUE(won == "Coastline" || won == "DriftPark") << won;
}

TEST_F(LobbyTest, TheRoomCheckBringsPlayersBackAndTheMasterReopensTheRoom) {
  LobbyPlayer& a = Add("Ann");
  LobbyPlayer& b = Add("Bob");
  LobbyPlayer& c = Add("Cid");
  for (auto& p : players) ToLobby(*p);
  a.In([&] { a.lobby.roomList->CreateRoomButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(a) == a.lobby.inRoom; }));
  ChooseCar(a);
  ASSERT_TRUE(RunUntil([&] { return ShownRow(b) != nullptr; }));
  b.In([&] { ShownRow(b)->OnClickButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(b) == b.lobby.inRoom; }));
  ChooseCar(b);
  ASSERT_TRUE(RunUntil([&] { return ShownRows(a) == 2; }));
  PressReady(a);
  PressReady(b);
  ASSERT_TRUE(RunUntil([&] { return a.In([] { return kit::WorldLoading::LoadingTrack() != nullptr; }) &&
                                    b.In([] { return kit::WorldLoading::LoadingTrack() != nullptr; }); }));
  // The started room leaves Cid's list.
  ASSERT_TRUE(RunUntil([&] { return ShownRow(c) == nullptr; }));

  // Back at the main menu after the race: the menu scene loads anew, with its room check.
  for (LobbyPlayer* p : {&a, &b})
    p->In([&] {
      engine::SceneManager::Register("Menu", [p](engine::World&) {
        p->BuildMenu();
        auto& check = engine::World::Current().CreateObject("RoomCheck").AddComponent<lobby::CheckRoomInMainMenu>();
        check.LobbyManager = p->lobby.manager;
      });
      engine::SceneManager::LoadScene("Menu");
    });
  // The lobby window opens on the room screen, which shows the car window first, as it does
  // whenever it is made.
  ASSERT_TRUE(RunUntil([&] { return a.Current() == a.carWindow && b.Current() == b.carWindow; }));
  ChooseCar(a);
  ChooseCar(b);
  ASSERT_TRUE(RunUntil([&] { return a.Current() == a.lobby.manager && b.Current() == b.lobby.manager; }));
  ASSERT_TRUE(RunUntil([&] { return Screen(a) == a.lobby.inRoom && ShownRows(a) == 2; }));
  // The master opened the room again: Cid sees it and joins.
  ASSERT_TRUE(RunUntil([&] { return ShownRow(c) != nullptr; }));
  c.In([&] { ShownRow(c)->OnClickButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(c) == c.lobby.inRoom; }));

  // Bob leaves and rejoins through the list.
  b.In([&] { b.windows->OnBack(); });
  ASSERT_EQ(b.Message(), "leave the room?");
  b.In([] { ui::MessageBox::ActiveMessageBox()->ApplyButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return b.In([&] { return b.lobby.roomList->gameObject().activeSelf(); }); }));
  // Two players left in the room, of the room's capacity.
  const std::string count = "2/" + std::to_string(b.In([] { return GameBalance::B::MultiplayerSettings()->MaxPlayersInRoom(); }));
  ASSERT_TRUE(RunUntil([&] { return ShownRow(b) != nullptr && ShownRow(b)->PlayersText->text == count; }));
  b.In([&] { ShownRow(b)->OnClickButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(b) == b.lobby.inRoom; }));
}

TEST_F(LobbyTest, CancelKeepsThePlayerInTheRoomAndBackOutsideARoomClosesTheWindow) {
  LobbyPlayer& a = Add("Ann");
  ToLobby(a);
  a.In([&] { a.windows->OnBack(); });
  EXPECT_EQ(a.Current(), a.mainMenu);
  EXPECT_FALSE(a.In([] { return ui::MessageBox::HasActiveMessageBox(); }));
  ToLobby(a);
  a.In([&] { a.lobby.roomList->CreateRoomButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(a) == a.lobby.inRoom; }));
  ChooseCar(a);
  ASSERT_TRUE(RunUntil([&] { return a.Current() == a.lobby.manager; }));
  a.In([&] { a.windows->OnBack(); });
  a.In([] { ui::MessageBox::ActiveMessageBox()->CancelButton->Press(); });
  Steps(20);
  EXPECT_TRUE(a.In([&] { return a.client->InRoom(); }));
  EXPECT_EQ(a.Current(), a.lobby.manager);
}

TEST_F(LobbyTest, LostConnectionsShowTheirCauseExceptTheClientsOwn) {
  LobbyPlayer& a = Add("Ann");
  LobbyPlayer& b = Add("Bob");
  ToLobby(a);
  ToLobby(b);
  a.In([&] { a.lobby.manager->Disconnect(); });
  Steps(5);
  EXPECT_FALSE(a.In([] { return ui::MessageBox::HasActiveMessageBox(); }));
  net->server.reset();  // the relay goes away
  net->serverHost.reset();
  ASSERT_TRUE(RunUntil([&] { return b.In([] { return ui::MessageBox::HasActiveMessageBox(); }); }, 2000));
  EXPECT_EQ(b.Message(), "ClientTimeout");
}

TEST_F(LobbyTest, AStartFromAPlayerWhoIsNotTheMasterIsIgnored) {
  LobbyPlayer& a = Add("Ann");
  LobbyPlayer& b = Add("Bob");
  ToLobby(a);
  ToLobby(b);
  a.In([&] { a.lobby.roomList->CreateRoomButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(a) == a.lobby.inRoom; }));
  ASSERT_TRUE(RunUntil([&] { return ShownRow(b) != nullptr; }));
  b.In([&] { ShownRow(b)->OnClickButton->Press(); });
  ASSERT_TRUE(RunUntil([&] { return Screen(b) == b.lobby.inRoom; }));
  engine::LogCapture log;
  b.In([&] {
    net::EventData forged;
    forged.code = RoomProtocol::StartGame;
    forged.sender = b.Actor();
    b.lobby.inRoom->HandleEvent(forged);
  });
  EXPECT_FALSE(b.In([] { return kit::WorldLoading::IsMultiplayer(); }));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not the room's master client"));
}


// The create button names the room after the room-name field (blanks at the ends dropped),
// and the others find it by that name; an empty field makes a new GUID name.
TEST_F(LobbyTest, CreateNamesTheRoomAfterTheTypedNameOrAGuid) {
  LobbyPlayer& a = Add("Ann");
  LobbyPlayer& b = Add("Bob");
  for (auto& p : players) ToLobby(*p);
  a.In([&] {
    a.lobby.roomList->RoomNameField->SetText("  Friday night ");
    a.lobby.roomList->CreateRoomButton->Press();
  });
  ASSERT_TRUE(RunUntil([&] { return a.In([&] { return a.client->InRoom(); }); }));
  EXPECT_EQ(a.In([&] { return a.client->CurrentRoom()->name; }), "Friday night");
  ChooseCar(a);
  ASSERT_TRUE(RunUntil([&] { return ShownRow(b) != nullptr; }));
  EXPECT_EQ(b.In([&] { return ShownRow(b)->Room->name; }), "Friday night");

  b.In([&] {
    b.lobby.roomList->RoomNameField->SetText("   ");
    b.lobby.roomList->CreateRoomButton->Press();
  });
  ASSERT_TRUE(RunUntil([&] { return b.In([&] { return b.client->InRoom(); }); }));
  const std::string name = b.In([&] { return b.client->CurrentRoom()->name; });
  EXPECT_NE(name, "Friday night");
  EXPECT_GE(name.size(), 32u) << name;
}

}  // namespace
}  // namespace lobbytest
