// The main menu's online button leads into the lobby window, and the room screen's car and
// track choices go through the menu's own car and track windows and come back to the room.

#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/LobbyServers.h"
#include "lobby/RoomListUI.h"
#include "lobby/RoomProtocol.h"
#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkService.h"
#include "scenes/MainMenuScene.h"
#include "settings/B.h"
#include "settings/TrackPreset.h"
#include "ui/MainMenuUI.h"
#include "ui/SelectCarMenuUI.h"
#include "ui/SelectTrackUI.h"
#include "ui/UITemplates.h"
#include "ui/WindowsController.h"

#include <gtest/gtest.h>

namespace {

TEST(MainMenuOnline, TheOnlineButtonOpensTheLobbyAndTheRoomChoosesThroughTheMenusWindows) {
  nettest::NetWorld net;
  engine::GameContext context;
  engine::ContextScope scope(context);
  net::Client& client =
      context.Get<net::NetworkService>().Install(net.network.Clock(), [&net] { return net.network.CreateClient(); });
  net::EngineBinding::Install();
  ASSERT_NE(GameBalance::B::Settings(), nullptr);
  ui::InstallUITemplates();
  kit::PlayerProfile::SetNickName("Ann");
  lobby::LobbyServers::Use(net.Settings());
  engine::World& world = engine::World::Current();
  world.application().screenWidth = 1920;
  world.application().screenHeight = 1080;
  scenes::RegisterMainMenuScene(world.scenes());
  scenes::BuildMainMenuScene(world);
  auto step = [&] {
    net.network.Advance(20);
    net.server->Service();
    world.Step(0.02f);
  };
  auto until = [&](const std::function<bool()>& pred) {
    for (int i = 0; i < 1500 && !pred(); ++i) step();
    return pred();
  };
  scenes::MainMenuObjects menu = scenes::MainMenuObjects::Find(world);
  ASSERT_TRUE(menu.Loaded());
  auto* lobbyWindow = dynamic_cast<lobby::LobbyManager*>(menu.multiplayer);
  ASSERT_NE(lobbyWindow, nullptr);
  ASSERT_TRUE(until([&] { return menu.windows->CurrentWindow() == menu.mainMenu && menu.mainMenu->StartMultiplayerButton->IsInteractable(); }));
  menu.mainMenu->StartMultiplayerButton->Press();
  ASSERT_TRUE(until([&] { return lobbyWindow->RoomListHolder->Connected; }));
  ASSERT_TRUE(until([&] { return lobbyWindow->RoomListHolder->CreateRoomButton->IsInteractable(); }));
  lobbyWindow->RoomListHolder->CreateRoomButton->Press();

  // The room screen opens the menu's car window first; choosing there comes back to the room.
  ASSERT_TRUE(until([&] { return menu.windows->CurrentWindow() == menu.cars && menu.cars->selectButton()->IsInteractable(); }));
  menu.cars->selectButton()->Press();
  ASSERT_TRUE(until([&] { return menu.windows->CurrentWindow() == lobbyWindow; }));
  ASSERT_TRUE(until([&] { return client.LocalPlayer() && lobby::RoomProtocol::GetCarName(*client.LocalPlayer()); }));

  // The master's track button opens the track window, whose choice becomes the room's track.
  lobby::InRoomUI& room = *lobbyWindow->InRoomHolder;
  ASSERT_TRUE(until([&] { return room.SelectTrackButton->IsInteractable(); }));
  room.SelectTrackButton->Press();
  ASSERT_TRUE(until([&] { return menu.windows->CurrentWindow() == menu.tracks && menu.tracks->selectButton()->IsInteractable(); }));
  const std::string shown = menu.tracks->SelectedTrack->name();
  menu.tracks->selectButton()->Press();
  ASSERT_TRUE(until([&] { return menu.windows->CurrentWindow() == lobbyWindow; }));
  EXPECT_TRUE(until([&] { return lobby::RoomProtocol::GetRoomTrack(client.CurrentRoom()->customProperties) == shown; }));
}

// Back at the main menu from an online race (its results' "Main menu"), still in the room: the
// menu does not disconnect, its room check opens the lobby window on the room screen and the
// master opens the room again. Leaving the room first (the in-race menu's exit) disconnects.
TEST(MainMenuOnline, BackFromARaceStillInTheRoomTheRoomCheckReturnsToTheRoomScreen) {
  nettest::NetWorld net;
  engine::GameContext context;
  engine::ContextScope scope(context);
  net::Client& client =
      context.Get<net::NetworkService>().Install(net.network.Clock(), [&net] { return net.network.CreateClient(); });
  net::EngineBinding::Install();
  ASSERT_NE(GameBalance::B::Settings(), nullptr);
  ui::InstallUITemplates();
  kit::PlayerProfile::SetNickName("Ann");
  lobby::LobbyServers::Use(net.Settings());
  engine::World& world = engine::World::Current();
  const std::string menuScene = scenes::RegisterMainMenuScene(world.scenes());
  world.scenes().Register("Race", [](engine::World& w) { w.CreateObject("Track"); });
  world.scenes().LoadScene(menuScene);
  auto step = [&] {
    net.network.Advance(20);
    net.server->Service();
    world.Step(0.02f);
  };
  auto until = [&](const std::function<bool()>& pred) {
    for (int i = 0; i < 1500 && !pred(); ++i) step();
    return pred();
  };
  auto menu = [&] { return scenes::MainMenuObjects::Find(world); };
  auto lobbyWindow = [&] { return dynamic_cast<lobby::LobbyManager*>(menu().multiplayer); };
  ASSERT_TRUE(until([&] { return menu().Loaded() && menu().windows->CurrentWindow() == menu().mainMenu &&
                                 menu().mainMenu->StartMultiplayerButton->IsInteractable(); }));
  menu().mainMenu->StartMultiplayerButton->Press();
  ASSERT_TRUE(until([&] { return lobbyWindow()->RoomListHolder->Connected; }));
  lobbyWindow()->RoomListHolder->CreateRoomButton->Press();
  ASSERT_TRUE(until([&] { return client.InRoom(); }));
  // The start closed and hid the room; the race scene replaced the menu.
  client.SetRoomOpen(false);
  client.SetRoomVisible(false);
  world.scenes().LoadScene("Race");
  ASSERT_TRUE(until([&] { return !menu().Loaded() && !client.CurrentRoom()->isOpen; }));

  world.scenes().LoadScene(menuScene);
  ASSERT_TRUE(until([&] {
    const scenes::MainMenuObjects m = menu();
    return m.Loaded() && lobbyWindow()->gameObject().activeInHierarchy() &&
           lobbyWindow()->InRoomHolder->gameObject().activeInHierarchy() &&
           (m.windows->CurrentWindow() == lobbyWindow() || m.windows->CurrentWindow() == m.cars);
  }));
  EXPECT_TRUE(client.InRoom());
  ASSERT_TRUE(until([&] { return client.CurrentRoom()->isOpen && client.CurrentRoom()->isVisible; }));

  // Out of the room, the menu disconnects at creation and stays the current window.
  client.LeaveRoom(true);
  world.scenes().LoadScene(menuScene);
  ASSERT_TRUE(until([&] { return menu().Loaded() && menu().windows->CurrentWindow() == menu().mainMenu; }));
  for (int i = 0; i < 20; ++i) step();
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(menu().windows->CurrentWindow(), menu().mainMenu);
}

}  // namespace
