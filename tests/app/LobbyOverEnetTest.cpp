// Two games meet through the lobby's windows over ENet, on a relay process on loopback
// (`countersteer relay`): the room list shows the room one made, the other joins it by its row,
// both choose a car and press ready, and the start reaches both.

#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/LobbyServers.h"
#include "lobby/LobbyWindow.h"
#include "lobby/RoomListUI.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/UI.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkService.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/TrackPreset.h"
#include "ui/UITemplates.h"
#include "ui/WindowsController.h"

#include <arpa/inet.h>
#include "support/ChildProcess.h"
#include "support/FreePort.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using testsupport::FreeUdpPort;

// One game with the lobby window on the default client (ENet, steady clock).
struct Game {
  // Declared first so that it is built before the other members and destroyed after them; the two
  // plain pointers below refer to objects owned by its world.
  engine::GameContext context;
  lobby::LobbyWindow lobby;
  ui::WindowsController* windows = nullptr;
  ui::SimpleWindow* carWindow = nullptr;

  Game(const std::string& nick, const std::string& relay) {
    // Everything set up here lands in this game's own context, which is what lets two games with
    // different nicknames live in one process.
    engine::ContextScope scope(context);
    net::EngineBinding::Install();
    EXPECT_NE(GameBalance::B::Settings(), nullptr);
    ui::InstallUITemplates();
    kit::PlayerProfile::SetNickName(nick);
    net::ConnectionSettings settings;
    // Both games are given the same single region and relay address, so they look at the same list
    // of rooms.
    settings.regions = {{"eu", relay}};
    lobby::LobbyServers::Use(settings);
    engine::World& world = engine::World::Current();
    engine::GameObject& canvas = engine::UIFactory::CreateCanvas(world, "Canvas");
    engine::UIFactory::CreateEventSystem(world);
    auto window = [&](const char* name) {
      engine::GameObject& go = engine::UIFactory::CreateObject(canvas.transform(), name);
      return &go.AddComponent<ui::SimpleWindow>();
    };
    ui::SimpleWindow* main = window("MainMenu");
    carWindow = window("CarWindow");
    lobby = lobby::BuildLobbyWindow(canvas.transform());
    lobby.inRoom->SelectCarMenuUI = engine::Ref<ui::Window>(carWindow);
    // Created after the windows, because the controller switches off the active ones it finds at
    // its creation. MainWindow is opened just before its first frame, and only if no other window
    // is current by then.
    windows = &world.CreateObject("Windows").AddComponent<ui::WindowsController>();
    windows->MainWindow = engine::Ref<ui::Window>(main);
  }
  template <class F>
  auto In(F&& f) {
    // The context is current only for the length of the call. The result comes back by value,
    // since a plain `auto` return type drops references.
    engine::ContextScope scope(context);
    return f();
  }
  void Frame() {
    // Advances the world by a fixed 0.02 s, whereas the network client runs on the real clock;
    // stepping faster does not make the relay answer sooner.
    In([] { engine::World::Current().Step(0.02f); });
  }
  void ChooseCar() {
    // Calls the room's handler directly instead of going through the car window.
    In([&] { lobby.inRoom->OnSelectCar(GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Coupe").get()); });
  }
};

TEST(LobbyOverEnet, TwoGamesMeetInARoomOnARelayProcessAndStart) {
  const int port = FreeUdpPort();
  // Declared outside the block that holds the games, so both are gone before the relay process is
  // ended.
  testsupport::Child relay(COUNTERSTEER_BIN, {"relay", "--port", std::to_string(port)});
  const std::string address = "127.0.0.1:" + std::to_string(port);
  {
    Game a("Ann", address);
    Game b("Bob", address);
    // Steps both games in turn until the condition holds, as each needs the other to keep handling
    // its messages. The 20 s are a ceiling, not a wait, and the 5 ms pause gives the relay process
    // time to work.
    auto until = [&](const std::function<bool()>& pred) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        a.Frame();
        b.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // One last look, for a change brought by the frames stepped just before the deadline.
      return pred();
    };
    // Happens before any frame, so the lobby is already current and the main menu is not opened
    // over it.
    for (Game* g : {&a, &b}) g->In([&] { g->windows->OpenWindow(g->lobby.manager); });
    ASSERT_TRUE(until([&] { return a.In([&] { return a.lobby.roomList->Connected; }) && b.In([&] { return b.lobby.roomList->Connected; }); }));
    a.In([&] { a.lobby.roomList->CreateRoomButton->Press(); });
    ASSERT_TRUE(until([&] { return a.In([&] { return a.lobby.inRoom->gameObject().activeSelf(); }); }));
    a.ChooseCar();
    lobby::RoomItemUI* row = nullptr;
    ASSERT_TRUE(until([&] {
      // Takes the first row that is alive and switched on. `until` returns without another frame
      // once it is found, so the pointer is still good for the checks below.
      row = b.In([&]() -> lobby::RoomItemUI* {
        for (auto& r : b.lobby.roomList->RoomItems)
          if (r && r->gameObject().activeSelf()) return r.Get();
        return nullptr;
      });
      return row != nullptr;
    }));
    EXPECT_EQ(b.In([&] { return row->HostNickNameText->text; }), "Ann");
    b.In([&] { row->OnClickButton->Press(); });
    ASSERT_TRUE(until([&] { return b.In([&] { return b.lobby.inRoom->gameObject().activeSelf(); }); }));
    b.ChooseCar();
    // Ann's game has to know of both players before anyone presses ready, so that she does not do
    // so while alone in the room.
    ASSERT_TRUE(until([&] { return a.In([&] { return a.lobby.inRoom->Players.size() == 2; }); }));
    for (Game* g : {&a, &b}) g->In([&] { g->lobby.inRoom->OnReadyClick(); });
    // The loading track is read in each game's own context: the host starting alone is not enough.
    EXPECT_TRUE(until([&] {
      return a.In([] { return kit::WorldLoading::LoadingTrack() != nullptr; }) &&
             b.In([] { return kit::WorldLoading::LoadingTrack() != nullptr; });
    }));
  }
}

}  // namespace
