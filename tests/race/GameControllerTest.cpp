#include "RaceSceneFixture.h"

#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/TrackScene.h"
#include "platform/physics/Colliders.h"
#include "platform/engine/render/Camera.h"
#include "presentation/CameraController.h"
#include "platform/physics/Rigidbody.h"
#include "race/AudioListener.h"
#include "race/detail/RaceCars.h"
#include "platform/kit/IMultiplayerCar.h"
#include "scenes/CountdownDisplay.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <set>

namespace {

using racetest::RaceSceneTest;

TEST_F(RaceSceneTest, CarsStartOnAPermutationOfTheStartPositionsAndWaitForTheCountdown) {
  Choose("Coastline");
  Load();
  const auto& positions = kit::TrackScene::Current()->StartPositions();
  const std::vector<kit::CarController*> cars = race::GameController::AllCars();
  ASSERT_EQ(cars.size(), 1u + 5u);  // the player and the track's computer cars
  std::set<std::size_t> used;
  for (kit::CarController* car : cars) {
    std::size_t slot = positions.size();
    for (std::size_t i = 0; i < positions.size(); ++i)
      if (glm::distance(positions[i]->transform().position(), car->transform().position()) < 1e-3f) slot = i;
    ASSERT_LT(slot, cars.size()) << "a car off the first " << cars.size() << " start positions";
    used.insert(slot);
  }
  EXPECT_EQ(used.size(), cars.size());
  for (const auto& marker : positions) EXPECT_FALSE(marker->activeSelf());  // markers are hidden
  EXPECT_NE(race::GameController::PlayerCar()->GetComponent<race::AudioListener>(), nullptr);
  EXPECT_NE(race::GameController::PlayerCar()->GetComponent<kit::UserControl>(), nullptr);
  for (kit::CarController* car : cars)
    if (car != race::GameController::PlayerCar()) {
      EXPECT_NE(car->GetComponent<ai::DriftAIControlll>(), nullptr);
      EXPECT_EQ(car->GetComponent<kit::UserControl>(), nullptr);
    }

  Prepare();
  const std::vector<glm::vec3> grid = Positions();
  int startedAt = -1;
  for (int frame = 1; frame <= 200 && startedAt < 0; ++frame) {
    Frames(1);
    if (race::GameController::RaceIsStarted()) startedAt = frame;
    else
      for (std::size_t i = 0; i < grid.size(); ++i)
        EXPECT_LT(glm::distance(Positions()[i], grid[i]), 0.05f) << "car " << i << " moved before the start";
  }
  // The starter calls StartRace on the first frame after loading; 3 s of countdown follow.
  EXPECT_NEAR(startedAt, 151, 2);
  Frames(100);
  float moved = 0.0f;
  for (std::size_t i = 0; i < grid.size(); ++i) moved = std::max(moved, glm::distance(Positions()[i], grid[i]));
  EXPECT_GT(moved, 5.0f);
  // Each computer driver drives the kit car it sits on.
  for (kit::CarController* car : cars) {
    const auto* driver = car->GetComponent<ai::DriftAIControlll>();
    EXPECT_EQ(driver->PositioningCar(), car->GetComponent<kit::PositioningCar>());
    EXPECT_EQ(driver->RB(), car->RB());
  }
}

TEST_F(RaceSceneTest, ACopyOfTheControllerTakesItsSceneDataButNoRaceOrListeners) {
  auto& tmpl = world.CreateObject("GameController template");
  tmpl.SetActive(false);
  auto& controller = tmpl.AddComponent<race::GameController>();
  controller.CountdownTime = 5.0f;
  controller.EndGameTextPrefix = "Over in {0}";
  controller.CarPositions = {engine::Ref<engine::GameObject>(world.CreateObject("Start 1"))};
  int added = 0;
  controller.AddAiDriver = [&](engine::GameObject&) { ++added; };
  engine::Subscription s = controller.OnEndGameAction->Subscribe([] {});
  engine::GameObject& copyObject = world.Instantiate(tmpl);
  auto* copy = copyObject.GetComponent<race::GameController>();
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->CountdownTime, 5.0f);
  EXPECT_EQ(copy->EndGameTextPrefix, "Over in {0}");
  ASSERT_EQ(copy->CarPositions.size(), 1u);
  EXPECT_EQ(copy->CarPositions[0], controller.CarPositions[0]);  // outside the copied tree: kept
  ASSERT_TRUE(copy->AddAiDriver);
  copy->AddAiDriver(copyObject);
  EXPECT_EQ(added, 1);
  EXPECT_FALSE(copy->OnEndGameAction->HasSubscribers());
  EXPECT_FALSE(copy->GameIsEnded());
  EXPECT_FALSE(copy->RaceStarted());
  EXPECT_EQ(copy->OwnRaceEntity(), nullptr);
}

TEST_F(RaceSceneTest, StartRaceTwiceRunsOneCountdownAndPauseFreezesIt) {
  Choose("Coastline");
  Load();
  int starts = 0;
  auto subscription = Controller().OnStartRaceAction->Subscribe([&] { ++starts; });
  Frames(1);  // the starter's call
  Controller().StartRace();
  Controller().StartRace();
  std::vector<scenes::CountdownDisplay*> shown;
  for (engine::GameObject* o : world.Objects())
    if (o->name() == "Countdown" && o->activeSelf()) shown.push_back(o->GetComponent<scenes::CountdownDisplay>());
  ASSERT_EQ(shown.size(), 1u);
  Frames(1);
  EXPECT_EQ(shown[0]->Text, "3");

  Frames(50);
  EXPECT_EQ(shown[0]->Text, "2");
  engine::Time::SetTimeScale(0.0f);
  EXPECT_TRUE(race::GameController::InPause());
  Frames(500);  // paused: the countdown stands still
  EXPECT_FALSE(race::GameController::RaceIsStarted());
  engine::Time::SetTimeScale(1.0f);
  EXPECT_FALSE(race::GameController::InPause());
  Frames(110);
  EXPECT_TRUE(race::GameController::RaceIsStarted());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(shown[0]->Text, "0");  // counts down to "0", not to a word

  // Paused mid-race nothing moves.
  Frames(100);
  engine::Time::SetTimeScale(0.0f);
  const std::vector<glm::vec3> before = Positions();
  Frames(100);
  EXPECT_EQ(Positions(), before);
}

TEST_F(RaceSceneTest, StandingsEventsFireOnEachChangeOfOrderOnly) {
  Choose("Coastline");
  Load();
  Prepare();
  auto* entity = dynamic_cast<race::RaceEntity*>(race::GameController::RaceEntity());
  ASSERT_NE(entity, nullptr);
  ASSERT_EQ(entity->CarsStatistics().size(), race::GameController::AllCars().size());
  int events = 0, changes = 0;
  auto onRating = Controller().RatingOfPlayersChanged->Subscribe([&] { ++events; });
  std::vector<kit::CarStatistic*> last = entity->CarsStatistics();
  // Hung after the entity's rating check: sees each physics step's final order.
  auto onStep = Controller().FixedUpdateAction->Subscribe([&] {
    if (entity->CarsStatistics() != last) ++changes;
    last = entity->CarsStatistics();
    // The order is by progress (no car has finished yet in the first 40 s).
    for (std::size_t i = 1; i < last.size(); ++i)
      EXPECT_GE(entity->LastKnownProgress(*last[i - 1]), entity->LastKnownProgress(*last[i]));
  });
  Frames(2000);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(events, changes);
}

TEST_F(RaceSceneTest, EndOfGameFiresOnceWhenThePlayerFinishesAndFinishersRankInFinishOrder) {
  Choose("DriftPark");  // short laps
  kit::WorldLoading::SetLoadingTrack(Assets().Find<GameBalance::TrackPreset>("DriftPark"));
  Load();
  Prepare(1);
  int ends = 0;
  auto onEnd = Controller().OnEndGameAction->Subscribe([&] { ++ends; });
  kit::PositioningCar* player = race::GameController::PlayerCar()->GetComponent<kit::PositioningCar>();
  for (int i = 0; i < 20000 && !player->IsFinished(); ++i) Frames(1);
  ASSERT_TRUE(player->IsFinished());
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(race::GameController::RaceIsEnded());
  Frames(3000);  // the others go on; the game does not end again
  EXPECT_EQ(ends, 1);

  // Drift regime: the kit's drift entity, ranked by points.
  auto* drift = dynamic_cast<kit::DriftRaceEntity*>(race::GameController::RaceEntity());
  ASSERT_NE(drift, nullptr);
  const auto& stats = drift->DriftStatistics();
  for (std::size_t i = 1; i < stats.size(); ++i) EXPECT_GE(stats[i - 1]->TotalScore(), stats[i]->TotalScore());
}

TEST_F(RaceSceneTest, ADestroyedCarKeepsItsStandingAndTheRaceGoesOn) {
  Choose("Coastline");
  Load();
  Prepare();
  Frames(800);
  auto* entity = dynamic_cast<race::RaceEntity*>(race::GameController::RaceEntity());
  kit::CarController* victim = nullptr;
  for (kit::CarController* car : race::GameController::AllCars())
    if (car != race::GameController::PlayerCar()) victim = car;
  kit::CarStatistic* statistic = nullptr;
  for (kit::CarStatistic* s : entity->CarsStatistics())
    if (s->Car() == victim) statistic = s;
  ASSERT_NE(statistic, nullptr);
  const float progress = entity->LastKnownProgress(*statistic);
  EXPECT_GT(progress, 10.0f);
  const std::size_t count = race::GameController::AllCars().size();
  engine::Destroy(victim->gameObject());
  Frames(300);
  EXPECT_EQ(race::GameController::AllCars().size(), count - 1);
  EXPECT_EQ(entity->CarsStatistics().size(), count);
  EXPECT_EQ(statistic->Car(), nullptr);
  EXPECT_FLOAT_EQ(entity->LastKnownProgress(*statistic), progress);
}

TEST_F(RaceSceneTest, InstanceAndEntityReadAsNoneOnceDestroyedAndANewControllerForgetsTheOldEntity) {
  EXPECT_FALSE(race::GameController::InGameScene());
  EXPECT_EQ(race::GameController::RaceEntity(), nullptr);
  engine::Time::SetTimeScale(0.0f);
  EXPECT_TRUE(race::GameController::InPause());  // no controller needed
  engine::Time::SetTimeScale(1.0f);

  Choose("Coastline");
  Load();
  ASSERT_TRUE(race::GameController::InGameScene());
  ASSERT_NE(race::GameController::RaceEntity(), nullptr);
  engine::Destroy(Controller().gameObject());
  EXPECT_FALSE(race::GameController::InGameScene());
  EXPECT_EQ(race::GameController::RaceEntity(), nullptr);
  EXPECT_EQ(race::GameController::PlayerCar(), nullptr);
  EXPECT_FALSE(race::GameController::RaceIsStarted());

  // A new controller whose set-up stops early (too few start positions) has no entity at all.
  engine::LogCapture log;
  engine::GameObject& object = world.CreateObject("Second controller");
  object.SetActive(false);
  auto& second = object.AddComponent<race::GameController>();
  second.CarPositions.push_back(world.CreateObject("only one"));
  object.SetActive(true);
  EXPECT_EQ(race::GameController::Instance(), &second);
  EXPECT_EQ(race::GameController::RaceEntity(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CarPositions less loaded cars count: CarPositions: 1, Loaded cars: 6"));
}

TEST_F(RaceSceneTest, AnEmptyPresetListSkipsComputerCarsWithALogLine) {
  Choose("Coastline");
  kit::WorldLoading::AvailableCars().clear();
  engine::LogCapture log;
  Load();
  EXPECT_EQ(race::GameController::AllCars().size(), 1u);  // the player alone
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2 * 5);   // "List is null or empty" and the skip, per car
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "List is null or empty"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "skipped"));
  // Alone on the first start position.
  const auto& positions = kit::TrackScene::Current()->StartPositions();
  EXPECT_LT(glm::distance(race::GameController::PlayerCar()->transform().position(), positions[0]->transform().position()),
            1e-3f);
}

TEST_F(RaceSceneTest, AStuckComputerCarIsResetThenBacksOutThenIsResetAgain) {
  Choose("Coastline");
  Load();
  Prepare();
  // A wall across the road right in front of one computer car.
  kit::CarController* stuck = nullptr;
  for (kit::CarController* car : race::GameController::AllCars())
    if (car != race::GameController::PlayerCar()) stuck = car;
  auto* driver = stuck->GetComponent<ai::DriftAIControlll>();
  engine::GameObject& block = world.CreateObject("Block");
  block.SetActive(false);
  block.AddComponent<physics::BoxCollider>().size = {60.0f, 2.0f};  // wall to wall
  block.transform().SetPosition(stuck->transform().TransformPoint({0.0f, 0.0f, 4.0f}));
  block.transform().SetRotation(stuck->transform().rotation());
  block.SetActive(true);

  // A wider window than the shipped tuning's, so that the way back to the wall fits in it.
  Frames(1);  // the driver takes its tuning before its first step
  driver->AiConfig.BetweenReverceTimeForReset = 10.0f;

  // Stuck while the game clock is young (the last reversal counts as ended at 0): reset, and
  // reset again while still behind the wall; once the clock is past the window: back out.
  int resetsBeforeBackingOut = -1;
  bool backedOut = false;
  for (int i = 0; i < 3000 && !backedOut; ++i) {
    Frames(1);
    if (driver->Reverse) {
      backedOut = true;
      resetsBeforeBackingOut = driver->ResetCount();
    }
  }
  ASSERT_TRUE(backedOut);
  EXPECT_GE(resetsBeforeBackingOut, 1);
  EXPECT_GT(engine::Time::time(), 10.0);
  while (driver->Reverse) Frames(1);
  const float endedAt = driver->LastReverceTime;
  EXPECT_GT(endedAt, 10.0f);
  // Still behind the block: stuck again within the window, so reset rather than backing out.
  for (int i = 0; i < 600 && driver->ResetCount() == resetsBeforeBackingOut; ++i) {
    Frames(1);
    EXPECT_FALSE(driver->Reverse);
  }
  EXPECT_GT(driver->ResetCount(), resetsBeforeBackingOut);
  EXPECT_LE(engine::Time::time() - static_cast<double>(endedAt), 10.0 + 0.1);
  EXPECT_FLOAT_EQ(driver->LastReverceTime, endedAt);  // a reset does not stamp it
}

}  // namespace

namespace {

using racetest::RaceSceneTest;

TEST_F(RaceSceneTest, FinishedCarsRankFirstInTheOrderTheyFinished) {
  Choose("HairpinValley");
  Load();
  Prepare(1);
  auto* entity = dynamic_cast<race::RaceEntity*>(race::GameController::RaceEntity());
  ASSERT_NE(entity, nullptr);
  std::vector<const kit::CarStatistic*> finishOrder;
  auto onStep = Controller().FixedUpdateAction->Subscribe([&] {
    for (const kit::CarStatistic* s : entity->CarsStatistics())
      if (s->IsFinished() && std::find(finishOrder.begin(), finishOrder.end(), s) == finishOrder.end())
        finishOrder.push_back(s);
  });
  for (int i = 0; i < 15000 && finishOrder.size() < 3; ++i) Frames(1);
  ASSERT_GE(finishOrder.size(), 3u);
  for (std::size_t i = 0; i < finishOrder.size(); ++i) EXPECT_EQ(entity->CarsStatistics()[i], finishOrder[i]) << i;
  // The cars still racing follow, by progress.
  for (std::size_t i = finishOrder.size() + 1; i < entity->CarsStatistics().size(); ++i)
    EXPECT_GE(entity->LastKnownProgress(*entity->CarsStatistics()[i - 1]),
              entity->LastKnownProgress(*entity->CarsStatistics()[i]));
}

// A track scene opened directly: no loading parameters, the scene's own cars.
class DebugSceneTest : public RaceSceneTest {
 protected:
  std::vector<kit::CarController*> cars;

  void BuildWithCars(std::size_t count, bool withAi, bool userControlOnFirst = false) {
    Assets();
    GameBalance::CarPreset& preset = *Assets().Find<GameBalance::CarPreset>("Hatch");
    scenes::RegisterRaceScenes(world.scenes(), GameBalance::AssetDatabase::DefaultContentDir());  // the regime scenes
    world.scenes().Register("Debug Track", [&, count, withAi, userControlOnFirst](engine::World& w) {
      const auto track = kit::LoadTrackFile(kit::TrackFilePath(GameBalance::AssetDatabase::DefaultContentDir(), "DriftPark"));
      engine::GameObject& root = kit::BuildTrackScene(w, *track.Track);
      const auto& slots = root.GetComponent<kit::TrackScene>()->StartPositions();
      for (std::size_t i = 0; i < count; ++i) {
        engine::GameObject& car = w.CreateObject("Scene car");
        car.transform().SetPositionAndRotation(slots[i]->transform().position(), slots[i]->transform().rotation());
        car.AddComponent<kit::PositioningCar>();
        auto& controller = car.AddComponent<kit::CarController>(preset.CarTemplate().config, preset.CarTemplate().body);
        if (withAi) car.AddComponent<ai::DriftAIControlll>();
        if ((i == 0 && userControlOnFirst) || (i == 1 && count > 2)) car.AddComponent<kit::UserControl>();
        cars.push_back(&controller);
      }
      scenes::BuildRaceObjects(w, root);
    });
    world.scenes().LoadScene("Debug Track");
  }
};

TEST_F(DebugSceneTest, TheFirstCarBecomesThePlayersAndItsAiDrivesIt) {
  BuildWithCars(2, true);
  ASSERT_EQ(race::GameController::AllCars().size(), 2u);
  kit::CarController* player = race::GameController::PlayerCar();
  EXPECT_EQ(player, cars[0]);
  ASSERT_NE(player->GetComponent<kit::UserControl>(), nullptr);
  EXPECT_FALSE(player->GetComponent<kit::UserControl>()->enabled());  // the AI drives it
  EXPECT_NE(player->GetComponent<race::AudioListener>(), nullptr);
  // The cars keep their places in the scene, and the player's car drives off after the start.
  const glm::vec3 start = player->transform().position();
  Frames(400);
  EXPECT_TRUE(race::GameController::RaceIsStarted());
  EXPECT_GT(glm::distance(player->transform().position(), start), 10.0f);
  // The scene's cars are positioned and counted in the standings.
  auto* entity = dynamic_cast<race::RaceEntity*>(race::GameController::RaceEntity());  // the default regime
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->CarsStatistics().size(), 2u);
  EXPECT_GT(player->GetComponent<kit::PositioningCar>()->ProgressDistance(), 10.0f);
}

TEST_F(DebugSceneTest, TwoCarsWithPlayerInputKeepTheFirstWithAnError) {
  engine::LogCapture log;
  BuildWithCars(3, false, true);  // the first and the second carry player input
  EXPECT_EQ(race::GameController::PlayerCar(), cars[0]);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CarControllers with UserControl script count > 1"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(DebugSceneTest, NoCarAtAllIsLoggedAndTheEntityIsStillMade) {
  engine::LogCapture log;
  BuildWithCars(0, false);
  EXPECT_EQ(race::GameController::PlayerCar(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Debug Scene] PlayerCar not found "));
  EXPECT_NE(race::GameController::RaceEntity(), nullptr);
}

}  // namespace

namespace {

using racetest::RaceSceneTest;

class NetworkedCar : public kit::IMultiplayerCar {
 public:
  NetworkedCar(kit::CarController* car, bool mine) : m_Car(car), m_Mine(mine) {}
  kit::CarController* Car() const override { return m_Car; }
  std::string NickName() const override { return "Remote racer"; }
  bool IsMine() const override { return m_Mine; }

 private:
  kit::CarController* m_Car;
  bool m_Mine;
};

TEST_F(RaceSceneTest, ANetworkedCarIsRatedAtOnceWhenAdded) {
  Choose("Coastline");
  Load();
  Prepare();
  Frames(400);  // the field spreads out
  auto* entity = dynamic_cast<race::RaceEntity*>(race::GameController::RaceEntity());
  const std::size_t before = entity->CarsStatistics().size();

  // A car that stands ahead of everybody: a copy of the leader's, put further along the route.
  kit::CarController* leader = entity->CarsStatistics().front()->Car();
  kit::CarController& remote = race::detail::CreateCar(world, Assets().Find<GameBalance::CarPreset>("Hatch")->CarTemplate());
  remote.GetComponent<kit::PositioningCar>()->SetLapsCount(1);
  remote.transform().SetPositionAndRotation(leader->transform().TransformPoint({0.0f, 0.0f, 30.0f}),
                                            leader->transform().rotation());
  Frames(2);  // its positioning finds where it stands

  int ratings = 0, added = 0;
  auto onRating = Controller().RatingOfPlayersChanged->Subscribe([&] { ++ratings; });
  auto onAdded = entity->MultiplayerCarAdded.Subscribe([&] { ++added; });
  NetworkedCar networked(&remote, true);
  entity->AddMultiplayerCar(networked);
  EXPECT_EQ(entity->CarsStatistics().size(), before + 1);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(entity->PlayerStatistics()->PlayerName(), "Remote racer");  // this device's own car
  EXPECT_EQ(entity->CarsStatistics().front()->Car(), &remote);          // placed at once
  EXPECT_EQ(ratings, 1);
}

}  // namespace

namespace {

using racetest::RaceSceneTest;

TEST_F(RaceSceneTest, TheChaseCameraFollowsThePlayersCar) {
  Choose("Coastline");
  Load();
  Prepare();
  auto* camera = world.FindObjectOfType<presentation::CameraController>();
  ASSERT_NE(camera, nullptr);
  Frames(600);  // 8 s of racing
  kit::CarController* player = race::GameController::PlayerCar();
  const glm::vec3 target = player->transform().position() + player->RB()->velocity();
  EXPECT_EQ(camera->TargetPoint(), target);
  EXPECT_FLOAT_EQ(camera->SqrMinDistance, 2.0f * camera->MinDistanceForRotation);
  // The rig trails the point one second ahead of the car by about a second of its travel, so it
  // stays near the car itself, and the main camera behind it sees the car ahead of it.
  EXPECT_LT(glm::distance(camera->transform().position(), player->transform().position()), 15.0f);
  EXPECT_GT(glm::length(player->RB()->velocity()), 5.0f);
  engine::Camera* view = engine::Camera::main();
  ASSERT_NE(view, nullptr);
  const glm::vec3 seen = view->WorldToViewport(player->transform().position(), 16.0f / 9.0f);
  EXPECT_GT(seen.z, 5.0f);
  EXPECT_GT(seen.x, 0.2f);
  EXPECT_LT(seen.x, 0.8f);
  EXPECT_GT(seen.y, 0.1f);
  EXPECT_LT(seen.y, 0.6f);
}

}  // namespace
