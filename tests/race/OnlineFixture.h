#pragma once
// What the online race tests share: players in one process, each its own game context with a
// client on the in-memory network, the network binding, the shipped content and the Coupe as
// the networked car; and the relay and every player stepped together, 20 ms a frame.

#include "net/NetFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "race/MultiplayerCarController.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace racetest {

// One player's game up to its race controller, which the test adds.
struct OnlinePlayer {
  engine::GameContext context;
  net::Client* client = nullptr;
  std::shared_ptr<GameBalance::CarPreset> coupe;
  engine::GameObject* carTemplate = nullptr;

  // The client on the network and the binding; the shipped content, the Coupe as the player's
  // car and the online flag in the race-loading parameters.
  OnlinePlayer(nettest::NetWorld& net, bool multiplayer) {
    engine::ContextScope scope(context);
    client = &context.Get<net::NetworkService>().Install(net.network.Clock(), [&net] { return net.network.CreateClient(); });
    net::EngineBinding::Install();
    EXPECT_NE(GameBalance::B::Settings(), nullptr);  // loads the shipped content into this context
    coupe = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Coupe");
    kit::WorldLoading::SetPlayerCar(coupe);
    kit::WorldLoading::SetIsMultiplayer(multiplayer);
  }

  // The Coupe's networked car template, registered with the binding as `name` (in this context).
  void AddCarTemplate(const std::string& name) {
    engine::GameObject& car = engine::World::Current().CreateObject("Coupe");
    car.SetActive(false);
    car.AddComponent<kit::CarController>(coupe->CarTemplate().config, coupe->CarTemplate().body);
    car.AddComponent<kit::PositioningCar>();
    car.AddComponent<net::NetworkView>();
    car.AddComponent<race::MultiplayerCarController>();
    net::EngineBinding::Install().RegisterTemplate(name, car);
    carTemplate = &car;
  }

  template <class F>
  auto In(F&& f) {
    engine::ContextScope scope(context);
    return f();
  }
  void Frame() {
    engine::ContextScope scope(context);
    engine::World::Current().Step(0.02f);
  }
};

// The networked car among cars whose view belongs to actor, or nullptr.
inline race::MultiplayerCarController* CarOfActor(const std::vector<race::MultiplayerCarController*>& cars, int actor) {
  for (race::MultiplayerCarController* car : cars)
    if (car->NetworkView() && car->NetworkView()->OwnerActor() == actor) return car;
  return nullptr;
}

// The relay and the games of a test, stepped together.
template <class Game>
class OnlineGames : public ::testing::Test {
 protected:
  void Step() {
    net->network.Advance(20);
    net->server->Service();
    for (auto& g : games) g->Frame();
  }
  bool RunUntil(const std::function<bool()>& pred, int maxSteps = 1500) {
    for (int i = 0; i < maxSteps; ++i) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }
  // Connects every game, has the first make the room "race" and the others ask to join it.
  void ConnectAndJoin() {
    for (auto& g : games) g->client->Connect(net->Settings());
    ASSERT_TRUE(RunUntil([&] {
      for (auto& g : games)
        if (!g->client->IsConnectedAndReady()) return false;
      return true;
    }));
    games[0]->client->CreateRoom("race", {});
    ASSERT_TRUE(RunUntil([&] { return games[0]->client->InRoom(); }));
    for (std::size_t i = 1; i < games.size(); ++i) games[i]->client->JoinRoom("race");
  }

  std::unique_ptr<nettest::NetWorld> net;
  std::vector<std::unique_ptr<Game>> games;  // after net: destroyed first
};

}  // namespace racetest
