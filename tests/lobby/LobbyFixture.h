/*
 * Runs several complete games in one process by giving each player its own GameContext and
 * entering it through a ContextScope before engine globals are used. LobbyTest owns the in-memory
 * network and the players, and its Step moves the clock, then the relay, then every player. Tests
 * act on a player through In and wait with RunUntil, because the outcome of a button press may
 * need messages to travel over several steps.
 */
#pragma once
// Players of the lobby tests: each its own game with the shipped content, a client on the
// in-memory network, the window system with a main window, the lobby window and stand-ins for
// the car and track windows; the relay and every player stepped together, 20 ms a frame.

#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/LobbyServers.h"
#include "lobby/LobbyWindow.h"
#include "lobby/RoomListUI.h"
#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/UI.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkService.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/TrackPreset.h"
#include "ui/MessageBox.h"
#include "ui/UITemplates.h"
#include "ui/WindowsController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lobbytest {

// One player's game and shortcuts into it. The raw pointers own nothing and are good only while
// the objects in this context live. As the first member, context is destroyed last, after the
// lobby handles that refer into it.
struct LobbyPlayer {
  engine::GameContext context;
  net::Client* client = nullptr;
  lobby::LobbyWindow lobby;
  ui::WindowsController* windows = nullptr;
  ui::SimpleWindow* mainMenu = nullptr;
  ui::SimpleWindow* carWindow = nullptr;
  ui::SimpleWindow* trackWindow = nullptr;
  engine::GameObject* canvas = nullptr;

  LobbyPlayer(nettest::NetWorld& net, const std::string& nick) {
    // Must come first: everything below works on the current context. Network, settings,
    // templates, nickname and servers are in place before BuildMenu creates the windows.
    engine::ContextScope scope(context);
    // The factory keeps a reference to net, so net has to outlive the player. All clients share
    // the network's clock, which only moves when a test steps it.
    client = &context.Get<net::NetworkService>().Install(net.network.Clock(), [&net] { return net.network.CreateClient(); });
    net::EngineBinding::Install();
    EXPECT_NE(GameBalance::B::Settings(), nullptr);
    ui::InstallUITemplates();
    kit::PlayerProfile::SetNickName(nick);
    lobby::LobbyServers::Use(net.Settings());
    BuildMenu();
  }

  // The menu scene: what the main menu holds of the lobby.
  void BuildMenu() {
    // Works on the current world, so the caller must already be in this player's context. It can
    // run again when a menu scene is loaded: all window pointers are then replaced, while client
    // stays, and with it the connection.
    engine::World& world = engine::World::Current();
    world.application().screenWidth = 1920;
    world.application().screenHeight = 1080;
    canvas = &engine::UIFactory::CreateCanvas(world, "Canvas");
    engine::UIFactory::CreateEventSystem(world);
    mainMenu = &Window("MainMenu");
    carWindow = &Window("CarWindow");
    trackWindow = &Window("TrackWindow");
    lobby = lobby::BuildLobbyWindow(canvas->transform());
    for (lobby::InRoomUI* screen : {lobby.inRoom, lobby.inRandomRoom}) {
      screen->SelectCarMenuUI = engine::Ref<ui::Window>(carWindow);
      screen->SelectTrackUI = engine::Ref<ui::Window>(trackWindow);
    }
    windows = &world.CreateObject("Windows").AddComponent<ui::WindowsController>();
    windows->MainWindow = engine::Ref<ui::Window>(mainMenu);
  }
  ui::SimpleWindow& Window(const std::string& name) {
    engine::GameObject& go = engine::UIFactory::CreateObject(canvas->transform(), name);
    go.AddComponent<ui::SimpleWindow>().DellayFirstShow = 0.0f;
    return *go.GetComponent<ui::SimpleWindow>();
  }

  template <class F>
  auto In(F&& f) {
    // The scope lasts until f has returned. The plain auto return type gives back a copy even if f
    // returns a reference, so a text read from a widget stays valid outside. Calls can be nested.
    engine::ContextScope scope(context);
    return f();
  }
  void Frame() {
    engine::ContextScope scope(context);
    // In seconds, matching the 20 ms that LobbyTest::Step adds to the network clock; change the
    // two together.
    engine::World::Current().Step(0.02f);
  }
  void OpenLobby() {
    In([&] { windows->OpenWindow(lobby.manager); });
  }
  ui::Window* Current() {
    return In([&] { return windows->CurrentWindow(); });
  }
  std::string Message() {
    return In([&] {
      ui::MessageBox* box = ui::MessageBox::ActiveMessageBox();
      // The placeholder text makes a failed comparison readable when no box is open.
      return box && box->MessageText ? box->MessageText->text : std::string("(no box)");
    });
  }
  int Actor() {
    // 0 means that there is no local player.
    return In([&] { return client->LocalPlayer() ? client->LocalPlayer()->actorNumber : 0; });
  }
  template <class T>
  std::shared_ptr<T> Asset(const std::string& name) {
    return In([&] { return GameBalance::AssetDatabase::Current().Find<T>(name); });
  }
};

class LobbyTest : public ::testing::Test {
 protected:
  LobbyTest() : net(std::make_unique<nettest::NetWorld>()) {}

  LobbyPlayer& Add(const std::string& nick) {
    // The vector holds pointers, so references returned earlier stay valid when it grows.
    players.push_back(std::make_unique<LobbyPlayer>(*net, nick));
    return *players.back();
  }
  void Step() {
    net->network.Advance(20);
    // A test may destroy the server to simulate a lost relay; the players go on stepping without
    // it. What a player sends in its frame is served by the relay in the next Step at the
    // earliest.
    if (net->server) net->server->Service();
    for (auto& p : players) p->Frame();
  }
  bool RunUntil(const std::function<bool()>& pred, int maxSteps = 1000) {
    // The condition is tested before the first step, so one that already holds costs no time, and
    // once more after the last. The default of 1000 steps is 20 s of simulated time.
    for (int i = 0; i < maxSteps; ++i) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Opens the lobby window and waits until its room list is ready in the lobby.
  void ToLobby(LobbyPlayer& p) {
    p.OpenLobby();
    // ASSERT returns only from this function, so a failure here does not by itself end the calling
    // test.
    ASSERT_TRUE(RunUntil([&] { return p.In([&] { return p.lobby.roomList->Connected; }); }));
  }

  std::unique_ptr<nettest::NetWorld> net;
  std::vector<std::unique_ptr<LobbyPlayer>> players;  // after net: destroyed first
};

}  // namespace lobbytest
