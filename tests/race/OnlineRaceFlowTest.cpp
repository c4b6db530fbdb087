// The online race flow over the in-memory network: a relay and several clients in one process,
// each client its own game context with its own world, race controller (a small fake of the
// host the flow needs) and cars. One finish event starts every client's countdown, the cars
// still racing are finished when it runs out, each car finishes once, and a player who leaves
// takes its car out of the others' race.

#include "race/OnlineFixture.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/net/EngineBinding.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "race/MultiplayerCarController.h"
#include "race/RaceEntity.h"
#include "race/online/OnlineLoadingWait.h"
#include "race/online/OnlineRaceFlow.h"
#include "race/online/OnlineRaceHost.h"
#include "race/online/TextLabel.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/C.h"
#include "settings/CarPreset.h"
#include "settings/MultiplayerSettings.h"
#include "settings/PE.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using race::MultiplayerCarController;
using race::OnlineRaceFlow;

// The race controller as the online flow sees it, plus the kit's view of the race (both ask
// for AllCars, PlayerCar and RaiseEndGame; one answer serves both).
class FakeController final : public race::OnlineRaceHost, public kit::RaceHost {
 public:
  FakeController(int positions, bool drift) : m_Host(*this) {
    if (drift)
      entity = std::make_unique<kit::DriftRaceEntity>(*this);
    else
      entity = std::make_unique<race::RaceEntity>(*this);
    for (int i = 0; i < positions; ++i) positionsList.push_back({{0.0f, 0.0f, 12.0f * static_cast<float>(i)}, {1, 0, 0, 0}});
    engine::GameObject& panel = engine::World::Current().CreateObject("EndGameTimerHolder");
    engine::GameObject& text = engine::World::Current().CreateObject("Text");
    text.transform().SetParent(&panel.transform());
    text.AddComponent<race::TextLabel>();
    panel.SetActive(false);
    holder = &panel;
  }

  // OnlineRaceHost.
  std::vector<race::StartPosition> CarPositions() const override { return positionsList; }
  std::vector<kit::CarController*> AllCars() const override {
    std::vector<kit::CarController*> live;
    for (const auto& car : cars)
      if (car) live.push_back(car.Get());
    return live;
  }
  kit::CarController* PlayerCar() const override { return player.Get(); }
  void AddCar(kit::CarController& car, bool isPlayerCar) override {
    cars.emplace_back(&car);
    if (isPlayerCar) player = &car;
  }
  kit::BaseRaceEntity* RaceEntity() const override { return entity.get(); }
  void AddAiDriver(engine::GameObject&) override {}
  engine::GameObject* EndGameTimerHolder() const override { return holder.Get(); }
  std::string EndGameTextPrefix() const override { return "The first player finished.\nThe game will end in {0} seconds"; }
  void RaiseEndGame() override { ++endGames; }
  void LoadScene(const std::string& name) override { scenes.push_back(name); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  // kit::RaceHost.
  bool RaceIsStarted() const override { return true; }
  bool RaceIsEnded() const override { return endGames > 0; }
  engine::Event<>& FixedUpdateAction() override { return step; }
  bool IsMultiplayer() const override { return true; }
  void SendFinishEvent() override {
    ++finishCalls;
    if (flow) flow->SendFinishEvent();
  }
  void RaiseRatingOfPlayersChanged() override {}

  OnlineRaceFlow* flow = nullptr;
  std::vector<race::StartPosition> positionsList;
  std::vector<engine::Ref<kit::CarController>> cars;
  engine::Ref<kit::CarController> player;
  engine::Ref<engine::GameObject> holder;
  engine::Event<> step;
  int endGames = 0;
  int finishCalls = 0;
  std::vector<std::string> scenes;
  std::vector<std::string> messages;

 private:
  kit::RaceHostRegistration m_Host;

 public:
  std::unique_ptr<kit::BaseRaceEntity> entity;
};

// Raises the race's step event on every physics step, as the race controller does (the race
// clocks of the statistics run on it).
class RaceStepper final : public engine::Component {
 public:
  FakeController* controller = nullptr;
  void FixedUpdate() override {
    if (controller) controller->step.Raise();
  }
};

// Counts the finish events a client receives, by sender.
struct FinishEvents : net::Callbacks {
  std::map<int, int> bySender;
  int total = 0;
  void OnEvent(const net::EventData& e) override {
    if (e.code != GameBalance::PE::FinishRace) return;
    ++bySender[e.sender];
    ++total;
  }
};

// One player: a game context with its world, client, binding, controller, flow and car template.
struct Game : racetest::OnlinePlayer {
  std::unique_ptr<FakeController> controller;
  OnlineRaceFlow* flow = nullptr;
  FinishEvents events;
  int ownFinishActions = 0;
  std::vector<engine::Subscription> subscriptions;

  Game(nettest::NetWorld& net, int positions, bool drift) : OnlinePlayer(net, true) {
    engine::ContextScope scope(context);
    client->AddCallbackTarget(&events);
    controller = std::make_unique<FakeController>(positions, drift);
    AddCarTemplate(coupe->CarTemplate().name);
    engine::GameObject& owner = engine::World::Current().CreateObject("GameController");
    flow = &owner.AddComponent<OnlineRaceFlow>();
    owner.AddComponent<RaceStepper>().controller = controller.get();
    flow->SetHost(controller.get());
    controller->flow = flow;
  }
  ~Game() {
    engine::ContextScope scope(context);
    client->RemoveCallbackTarget(&events);
    client->Disconnect();
    if (flow) engine::Destroy(flow->gameObject());
    controller.reset();
  }
  engine::GameObject* CarTemplate() const { return carTemplate; }
  int Actor() const { return client->LocalPlayer() ? client->LocalPlayer()->actorNumber : 0; }
  MultiplayerCarController* CarOf(int actor) const { return racetest::CarOfActor(flow->MultiplayerCars(), actor); }
  kit::PositioningCar* PositioningOf(int actor) const {
    MultiplayerCarController* car = CarOf(actor);
    return car ? car->gameObject().GetComponent<kit::PositioningCar>() : nullptr;
  }
  float DriftTotalOf(int actor) const {
    MultiplayerCarController* car = CarOf(actor);
    return car && car->StatisticsDrift() ? car->StatisticsDrift()->TotalScore() : -1.0f;
  }
  float RaceTimeOf(int actor) const {
    MultiplayerCarController* car = CarOf(actor);
    return car && car->StatisticsRace() ? car->StatisticsRace()->TotalRaceTime() : -1.0f;
  }
};

class OnlineRace : public racetest::OnlineGames<Game> {
 protected:
  // Connects the players into one room; with begin, every flow creates its car.
  void Meet(int players, net::LinkConditions link = {}, int positions = 4, bool drift = false) {
    net = std::make_unique<nettest::NetWorld>(link);
    for (int i = 0; i < players; ++i) games.push_back(std::make_unique<Game>(*net, positions, drift));
    ConnectAndJoin();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] {
      for (auto& g : games)
        if (!g->client->InRoom() || g->client->CurrentRoom()->PlayerCount() != players) return false;
      return true;
    }));
  }
  void Begin(int expectedCars) {
    for (auto& g : games) g->In([&] { g->flow->Begin(); });
    ASSERT_TRUE(RunUntil([&] {
      for (auto& g : games)
        if (static_cast<int>(g->flow->MultiplayerCars().size()) != expectedCars) return false;
      return true;
    }));
    for (auto& g : games)
      if (kit::PositioningCar* own = g->PositioningOf(g->Actor()))
        g->In([&] { g->subscriptions.push_back(own->OnFinishRaceAction->Subscribe([game = g.get()] { ++game->ownFinishActions; })); });
  }
  bool AllEnded() const {
    for (const auto& g : games)
      if (g->controller->endGames == 0) return false;
    return true;
  }
  // The player's car crosses the line: the kit finishes it and the race controller sends the
  // finish event.
  void FinishOwnCar(Game& g) {
    g.In([&] { g.PositioningOf(g.Actor())->ForceFinish(); });
  }

  // Four players race; one finishes and the others are finished by the countdown.
  void RaceToTheEnd(const net::LinkConditions& link, bool drift);
};

TEST(OnlineRaceFlowText, FillsEverySlotWithTheSecondsLeft) {
  EXPECT_EQ(race::FormatEndGameText("The first player finished.\nThe game will end in {0} seconds", 20),
            "The first player finished.\nThe game will end in 20 seconds");
  EXPECT_EQ(race::FormatEndGameText("{0}/{0}", 0), "0/0");
  EXPECT_EQ(race::FormatEndGameText("no slot {1}", 3), "no slot {1}");
}

TEST(OnlineRaceFlowPlace, StartPlaceFollowsActorNumbers) {
  net::Room room;
  room.players[3].actorNumber = 3;
  room.players[7].actorNumber = 7;
  EXPECT_EQ(OnlineRaceFlow::StartPlace(room, 3), 0u);
  EXPECT_EQ(OnlineRaceFlow::StartPlace(room, 7), 1u);
  EXPECT_FALSE(OnlineRaceFlow::StartPlace(room, 5).has_value());
}

TEST_F(OnlineRace, EachClientStartsOnThePlaceOfItsActorNumberAndRegistersEveryCar) {
  Meet(3, {.delayMs = 30, .jitterMs = 10, .loss = 0.02});
  Begin(3);
  for (auto& g : games) {
    ASSERT_NE(g->controller->PlayerCar(), nullptr);
    EXPECT_EQ(g->controller->AllCars().size(), 3u);
    EXPECT_EQ(dynamic_cast<race::RaceEntity&>(*g->controller->entity).CarsStatistics().size(), 3u);
    for (std::size_t place = 0; place < games.size(); ++place) {
      // The room's actor numbers ascend with the join order, so player i owns place i.
      MultiplayerCarController* car = g->CarOf(games[place]->Actor());
      ASSERT_NE(car, nullptr);
      EXPECT_EQ(car->IsMine(), games[place].get() == g.get());
      EXPECT_NEAR(car->NetworkView()->view()->Data().position.z, 12.0f * static_cast<float>(place), 1e-4f);
    }
  }
}

TEST_F(OnlineRace, NoCarIsMadeUntilEveryPlayerHasLoadedAndTheExtraWaitPassed) {
  Meet(2, {.delayMs = 40, .jitterMs = 20, .loss = 0.02});
  games[0]->In([&] { games[0]->flow->Begin(); });
  for (int i = 0; i < 200; ++i) Step();  // the other player is still loading
  EXPECT_FALSE(games[0]->flow->IsLoaded());
  EXPECT_EQ(games[0]->flow->LoadingText(), "Wait other players...");
  EXPECT_FALSE(games[0]->flow->OwnCarCreated());

  games[1]->In([&] { games[1]->flow->Begin(); });
  const float extra = games[0]->In([] { return GameBalance::B::MultiplayerSettings()->WaitOtherPlayersTime(); });
  int steps = 0;
  for (; steps < 1000 && !games[0]->flow->OwnCarCreated(); ++steps) Step();
  EXPECT_TRUE(games[0]->flow->IsLoaded());
  EXPECT_EQ(games[0]->flow->LoadingText(), "");
  const float waited = static_cast<float>(steps) * 0.02f;
  EXPECT_GE(waited, extra);
  EXPECT_LE(waited, extra + 0.5f);
}

TEST_F(OnlineRace, APlayerWithoutAStartPositionGetsNoCarAndTheRaceStillEnds) {
  Meet(3, {}, /*positions=*/2);
  engine::LogCapture capture;
  for (auto& g : games) g->In([&] { g->flow->Begin(); });
  ASSERT_TRUE(RunUntil([&] {
    for (auto& g : games)
      if (g->flow->MultiplayerCars().size() != 2) return false;
    return true;
  }));
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                               "no start position for player " + std::to_string(games[2]->Actor())));
  EXPECT_FALSE(games[2]->flow->OwnCarCreated());
  EXPECT_EQ(games[2]->controller->PlayerCar(), nullptr);

  // Its countdown runs out with no car of its own to finish; everyone ends.
  FinishOwnCar(*games[0]);
  ASSERT_TRUE(RunUntil([&] { return AllEnded(); }, 1400));
  EXPECT_EQ(games[2]->events.bySender.count(games[2]->Actor()), 0u);  // it never sent one
}

// One finish event starts the countdown everywhere; the others' cars are finished when it
// runs out; each car finishes, sends its event and its race time once; every client agrees.
void OnlineRace::RaceToTheEnd(const net::LinkConditions& link, bool drift) {
  Meet(4, link, 4, drift);
  Begin(4);
  // Some racing first; in the drift regime every owner's total changes now and then.
  for (int i = 0; i < 50; ++i) {
    if (drift && i % 10 == 0)
      for (std::size_t n = 0; n < games.size(); ++n)
        games[n]->In([&] { games[n]->CarOf(games[n]->Actor())->StatisticsDrift()->UpdateScore(100.0f * static_cast<float>(n + 1) + static_cast<float>(i)); });
    Step();
  }
  FinishOwnCar(*games[1]);
  ASSERT_TRUE(RunUntil([&] {
    for (auto& g : games)
      if (!g->flow->CountdownStarted()) return false;
    return true;
  }, 100));
  // The finisher's car is finished everywhere; the countdown shows on every client.
  for (auto& g : games) {
    EXPECT_TRUE(g->PositioningOf(games[1]->Actor())->IsFinished());
    ASSERT_NE(g->flow->EndGameTimer(), nullptr);
    EXPECT_TRUE(g->flow->EndGameTimer()->activeSelf());
    EXPECT_NE(g->flow->EndGameText().find("The game will end in"), std::string::npos);
  }
  // Ten seconds on, the others still race and the counter has come down to about 10.
  for (int i = 0; i < 500; ++i) Step();
  for (std::size_t i = 0; i < games.size(); ++i) {
    EXPECT_EQ(games[i]->PositioningOf(games[i]->Actor())->IsFinished(), i == 1);
    EXPECT_NE(games[i]->flow->EndGameText().find(" 1"), std::string::npos) << games[i]->flow->EndGameText();
  }
  // The countdown shows 20 down to 0, a second each: 21 seconds in all.
  int steps = 500;
  for (; steps < 1400 && !AllEnded(); ++steps) Step();
  ASSERT_TRUE(AllEnded());
  EXPECT_GE(steps, 1040);
  EXPECT_LE(steps, 1130);  // the clients started at different times; the last events still travel
  for (int i = 0; i < 100; ++i) Step();  // late events and calls settle
  for (auto& g : games) {
    EXPECT_EQ(g->controller->endGames, 1);
    EXPECT_FALSE(g->flow->EndGameTimer()->activeSelf());
    EXPECT_EQ(g->ownFinishActions, 1);     // the race-time call went out once
    EXPECT_EQ(g->controller->finishCalls, 1);
    for (auto& other : games) {
      EXPECT_TRUE(g->PositioningOf(other->Actor())->IsFinished());
      EXPECT_EQ(g->events.bySender[other->Actor()], 1) << "one finish event from each player";
      if (drift) {
        EXPECT_GT(other->DriftTotalOf(other->Actor()), 0.0f);
        EXPECT_EQ(g->DriftTotalOf(other->Actor()), other->DriftTotalOf(other->Actor()));
      } else {
        EXPECT_GT(other->RaceTimeOf(other->Actor()), 0.0f);
        EXPECT_FLOAT_EQ(g->RaceTimeOf(other->Actor()), other->RaceTimeOf(other->Actor()));
      }
    }
  }
}

TEST_F(OnlineRace, InEachRegimeOneFinishEndsTheRaceForEveryoneAndEachCarFinishesOnce) {
  const net::LinkConditions links[] = {
      {},
      {.delayMs = 50, .jitterMs = 20, .loss = 0.02},
      {.delayMs = 120, .jitterMs = 40, .loss = 0.1},
  };
  for (bool drift : {false, true})
    for (const net::LinkConditions& link : links) {
      SCOPED_TRACE(std::string(drift ? "drift" : "race") + " regime, delay " + std::to_string(link.delayMs) +
                   " ms, jitter " + std::to_string(link.jitterMs) + " ms, loss " + std::to_string(link.loss));
      RaceToTheEnd(link, drift);
      games.clear();
      net.reset();
    }
}

TEST_F(OnlineRace, AFinishEventFromAPlayerWithoutACarOnlyStartsTheCountdown) {
  Meet(3, {.delayMs = 40, .jitterMs = 20, .loss = 0.02});
  // Players 0 and 1 race; player 2 loads but never makes a car, and announces a finish.
  race::OnlineLoadingWait::MarkLoaded(*games[2]->client);
  for (std::size_t i = 0; i < 2; ++i) games[i]->In([&] { games[i]->flow->Begin(); });
  ASSERT_TRUE(RunUntil([&] {
    return games[0]->flow->MultiplayerCars().size() == 2 && games[1]->flow->MultiplayerCars().size() == 2;
  }));
  games[2]->In([&] { games[2]->flow->SendFinishEvent(); });
  ASSERT_TRUE(RunUntil([&] { return games[0]->flow->CountdownStarted() && games[1]->flow->CountdownStarted(); }));
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t j = 0; j < 2; ++j)
      EXPECT_FALSE(games[i]->PositioningOf(games[j]->Actor())->IsFinished());
}

TEST_F(OnlineRace, OtherEventCodesAreIgnored) {
  Meet(2);
  Begin(2);
  net::RaiseEventOptions all;
  all.receivers = net::ReceiverGroup::All;
  games[0]->In([&] { return games[0]->client->RaiseEvent(GameBalance::PE::StartGame, {}, all); });
  for (int i = 0; i < 50; ++i) Step();
  for (auto& g : games) EXPECT_FALSE(g->flow->CountdownStarted());
}

TEST_F(OnlineRace, APlayerLeavingMidRaceLosesItsCarAndTheOthersRaceOn) {
  Meet(3, {.delayMs = 40, .jitterMs = 20, .loss = 0.02});
  Begin(3);
  const int leaver = games[2]->Actor();
  games[2]->In([&] { OnlineRaceFlow::LeaveRoom(); });
  ASSERT_TRUE(RunUntil([&] { return games[0]->CarOf(leaver) == nullptr && games[1]->CarOf(leaver) == nullptr; }));
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(games[i]->controller->AllCars().size(), 2u);

  // The two left end their race without waiting for the car that went.
  FinishOwnCar(*games[0]);
  ASSERT_TRUE(RunUntil([&] { return games[0]->controller->endGames == 1 && games[1]->controller->endGames == 1; },
                       1400));
}

TEST_F(OnlineRace, LosingTheConnectionGoesToTheMainMenuWithTheCause) {
  Meet(2);
  Begin(2);
  // The master drops the player: its connection ends from the server's side.
  ASSERT_TRUE(games[0]->In([&] { return games[0]->client->CloseConnection(games[1]->Actor()); }));
  ASSERT_TRUE(RunUntil([&] { return !games[1]->controller->scenes.empty(); }));
  EXPECT_EQ(games[1]->controller->scenes, std::vector<std::string>{"MainMenuScene"});
  ASSERT_EQ(games[1]->controller->messages.size(), 1u);
  // The other client loses the car once the service drops the player.
  ASSERT_TRUE(RunUntil([&] { return games[0]->CarOf(games[1]->Actor()) == nullptr; }, 600));
}

TEST_F(OnlineRace, EveryCarFinishedBeforeTheCountdownRunsOutEndsTheGameAtOnce) {
  Meet(2, {.delayMs = 30, .jitterMs = 10});
  Begin(2);
  FinishOwnCar(*games[0]);
  FinishOwnCar(*games[1]);
  ASSERT_TRUE(RunUntil([&] { return AllEnded(); }, 50));  // well before 21 seconds
  for (auto& g : games) {
    EXPECT_EQ(g->controller->endGames, 1);
    EXPECT_FALSE(g->flow->EndGameTimer()->activeSelf());
    EXPECT_EQ(g->ownFinishActions, 1);
  }
}

TEST_F(OnlineRace, PeersGetOneCarEachAndOnlyFromMultiplayerCarTemplates) {
  Meet(3);
  // Every client knows a template that no multiplayer car preset uses.
  for (auto& g : games)
    g->In([&] {
      engine::GameObject& tmpl = engine::World::Current().Instantiate(
          *g->CarTemplate());
      tmpl.SetActive(false);
      net::EngineBinding::Install().RegisterTemplate("Intruder", tmpl);
    });
  race::OnlineLoadingWait::MarkLoaded(*games[2]->client);  // loads, but makes no car of its own
  for (std::size_t i = 0; i < 2; ++i) games[i]->In([&] { games[i]->flow->Begin(); });
  ASSERT_TRUE(RunUntil([&] {
    return games[0]->flow->MultiplayerCars().size() == 2 && games[1]->flow->MultiplayerCars().size() == 2;
  }));
  const std::string carTemplate = games[1]->In([] { return kit::WorldLoading::PlayerCar()->CarTemplate().name; });
  games[1]->In([&] { return games[1]->client->Instantiate(carTemplate, {0, 0, 50}, {1, 0, 0, 0}); });  // a second car
  games[2]->In([&] { return games[2]->client->Instantiate("Intruder", {0, 0, 60}, {1, 0, 0, 0}); });
  for (int i = 0; i < 100; ++i) Step();
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(games[i]->flow->MultiplayerCars().size(), 2u);
    EXPECT_EQ(games[i]->controller->AllCars().size(), 2u);
    EXPECT_EQ(games[i]->CarOf(games[2]->Actor()), nullptr);
  }
  // The owner's own second car went for everyone through the service.
  int ownViews = 0;
  for (const auto& [id, view] : games[1]->client->Views()) ownViews += view->IsMine() ? 1 : 0;
  EXPECT_EQ(ownViews, 1);
}

TEST(OnlineLoadingWait, WaitsForEveryPlayersLoadedFlagThenTheExtraTime) {
  nettest::NetWorld net;
  auto& a = net.AddClient("a", false);
  auto& b = net.AddClient("b", false);
  engine::GameContext context;
  engine::ContextScope scope(context);
  ASSERT_NE(GameBalance::B::MultiplayerSettings(), nullptr);
  const float extra = GameBalance::B::MultiplayerSettings()->WaitOtherPlayersTime();
  race::OnlineLoadingWait wait;
  // Outside a room there is no one to wait for.
  EXPECT_TRUE(wait.Update(a.client, 0.02f));

  a.client.CreateRoom("r", {});
  ASSERT_TRUE(net.RunUntil([&] { return a.client.InRoom(); }));
  b.client.JoinRoom("r");
  ASSERT_TRUE(net.RunUntil([&] { return b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2; }));
  wait.Reset();
  ASSERT_TRUE(race::OnlineLoadingWait::MarkLoaded(a.client));
  ASSERT_TRUE(net.RunUntil([&] { return a.client.LocalPlayer()->customProperties.Contains(GameBalance::C::IsLoaded); }));
  const net::PropertyTable& mine = a.client.LocalPlayer()->customProperties;
  EXPECT_EQ(*mine.Get<bool>(GameBalance::C::IsLoaded), true);
  EXPECT_EQ(*mine.Get<bool>(GameBalance::C::IsReady), false);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(wait.Update(a.client, 0.5f));
    EXPECT_EQ(wait.Text(), "Wait other players...");
    net.Step();
  }
  ASSERT_TRUE(race::OnlineLoadingWait::MarkLoaded(b.client));
  ASSERT_TRUE(net.RunUntil([&] { return race::OnlineLoadingWait::EveryPlayerLoaded(*a.client.CurrentRoom()); }));
  EXPECT_FALSE(wait.Update(a.client, 0.1f));  // everyone is in: the extra time begins
  EXPECT_EQ(wait.CurrentPhase(), race::OnlineLoadingWait::Phase::ExtraWait);
  float waited = 0.0f;
  while (!wait.Update(a.client, 0.1f) && waited < extra + 1.0f) waited += 0.1f;
  EXPECT_NEAR(waited + 0.1f, extra, 0.11f);
  EXPECT_TRUE(wait.Done());
  EXPECT_EQ(wait.Text(), "");
}

}  // namespace
