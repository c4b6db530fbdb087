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

}  // namespace
