// The window game's session races bots of another process: a `countersteer relay` and a
// `countersteer online --room R` process with a bot run on loopback; a session set up as
// `countersteer play` sets it up (beginning at the main menu, the player finding the way) goes
// Online from the main menu, joins the bots' room by its row, chooses its car in the car window,
// presses ready, and the room's start brings up an online race with every player's car, its own
// made through the networking service and driving.

#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/LobbyServers.h"
#include "lobby/RoomListUI.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/kit/data/PlayerProfile.h"
#include "race/GameController.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceSession.h"
#include "settings/AssetDatabase.h"
#include "ui/MainMenuUI.h"
#include "ui/SelectCarMenuUI.h"
#include "ui/UITemplates.h"
#include "ui/WindowsController.h"

#include <arpa/inet.h>
#include "support/ChildProcess.h"
#include "support/FreePort.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using testsupport::FreeUdpPort;

// The bots keep their own profile.
testsupport::SpawnOptions BotsHome() {
  ::mkdir("/tmp/countersteer-play-online-test", 0700);
  return testsupport::SpawnOptions{{{"HOME", "/tmp/countersteer-play-online-test"}}, {}, {}, false};
}

TEST(PlayOnline, TheWindowGamesPlayerRacesBotsOfAnotherProcessOnARelay) {
  const int port = FreeUdpPort();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const testsupport::Child relay(COUNTERSTEER_BIN, {"relay", "--port", std::to_string(port)});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Two headless players (one and a bot) wait in room R for a third.
  const testsupport::Child bots(COUNTERSTEER_BIN,
                                {"online", "--relay", address, "--room", "R", "--bots", "1", "--players", "3", "--json"},
                                BotsHome());

  scenes::RaceOptions options;
  options.contentDir = GameBalance::AssetDatabase::DefaultContentDir();
  options.playerInMenus = true;
  options.payPrizes = true;
  options.lobbyOnline = true;
  options.seed = 7;
  {
    scenes::RaceSession session(options);
    ASSERT_TRUE(session.Prepare()) << session.Error();
    engine::GameContext& context = session.Context();
    auto in = [&](auto&& f) {
      engine::ContextScope scope(context);
      return f();
    };
    in([&] {
      ui::InstallUITemplates();
      scenes::RegisterMainMenuScene(engine::World::Current().scenes());
      kit::PlayerProfile::SetNickName("Pat");
      net::ConnectionSettings settings;
      settings.regions = {{"eu", address}};
      lobby::LobbyServers::Use(settings);
    });
    session.Begin();
    // At wall-clock pace, as the window's loop runs it.
    auto until = [&](const std::function<bool()>& pred, int seconds) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      auto next = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() < end) {
        if (in(pred)) return true;
        session.Frame(0.02f);
        EXPECT_EQ(session.Error(), "");
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
      }
      return in(pred);
    };
    scenes::MainMenuObjects menu;
    ASSERT_TRUE(until([&] {
      menu = scenes::MainMenuObjects::Find(engine::World::Current());
      return menu.Loaded() && menu.windows->CurrentWindow() == menu.mainMenu &&
             menu.mainMenu->StartMultiplayerButton->IsInteractable();
    }, 20));
    in([&] { menu.mainMenu->StartMultiplayerButton->Press(); });
    auto* lobbyWindow = dynamic_cast<lobby::LobbyManager*>(menu.multiplayer);
    ASSERT_NE(lobbyWindow, nullptr);
    lobby::RoomItemUI* row = nullptr;
    ASSERT_TRUE(until([&] {
      for (auto& r : lobbyWindow->RoomListHolder->RoomItems)
        if (r && r->gameObject().activeSelf()) row = r.Get();
      return row != nullptr;
    }, 30));
    in([&] { row->OnClickButton->Press(); });
    ASSERT_TRUE(until([&] { return menu.windows->CurrentWindow() == menu.cars && menu.cars->selectButton()->IsInteractable(); }, 20));
    in([&] { menu.cars->selectButton()->Press(); });
    lobby::InRoomUI& room = *lobbyWindow->InRoomHolder;
    ASSERT_TRUE(until([&] { return menu.windows->CurrentWindow() == lobbyWindow && room.ReadyButton->IsInteractable(); }, 20));
    in([&] { room.ReadyButton->Press(); });

    // The race is on with the three players' cars, this one's among them.
    ASSERT_TRUE(until([&] { return race::GameController::RaceIsStarted() && race::GameController::AllCars().size() == 3; }, 90));
    ASSERT_NE(in([] { return race::GameController::PlayerCar(); }), nullptr);
    until([] { return false; }, 4);
    const scenes::RaceSnapshot snap = session.Snapshot();
    ASSERT_EQ(snap.cars.size(), 3u);
    int mine = 0;
    for (const scenes::CarStanding& car : snap.cars) {
      if (!car.player) continue;
      ++mine;
      EXPECT_GT(car.progress, 5.0f) << "the player's car drives";
    }
    EXPECT_EQ(mine, 1);
    EXPECT_FALSE(session.Over());
  }
}

}  // namespace
