#include "FakeRaceHost.h"
#include "engine/EngineFixture.h"
#include "platform/engine/PhysicsHooks.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/IMultiplayerCar.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/TrackScene.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/physics/Plane.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <memory>

namespace {

// A 200 m by 80 m stadium route; the finish line across its first straight at z = 100.
std::vector<glm::vec2> Stadium() {
  std::vector<glm::vec2> w;
  for (float z = 0; z < 200; z += 25) w.emplace_back(0, z);
  for (int i = 0; i <= 8; ++i) {
    const float a = 3.14159265f * float(i) / 8.0f;
    w.emplace_back(40 - 40 * std::cos(a), 200 + 40 * std::sin(a));
  }
  for (float z = 175; z > 0; z -= 25) w.emplace_back(80, z);
  for (int i = 0; i < 8; ++i) {
    const float a = 3.14159265f * float(i) / 8.0f;
    w.emplace_back(40 + 40 * std::cos(a), -40 * std::sin(a));
  }
  return w;
}

class StatisticsTest : public enginetest::EngineTest {
 protected:
  kittest::FakeRaceHost host;
  std::vector<kit::CarController*> controllers;
  std::vector<kit::PositioningCar*> cars;
  kit::WaypointCircuit route;

  void SetUp() override {
    auto& system = world.CreateObject("track").AddComponent<kit::PositioningSystem>();
    system.SetRoute(Stadium(), {{-8, 100}, {8, 100}}, 10.0f);
    route = system.Circuit();
    world.CreateObject("controller").AddComponent<kittest::HostStepper>(host);
    for (int i = 0; i < 4; ++i) {
      engine::GameObject& object = world.CreateObject("car " + std::to_string(i));
      object.SetActive(false);
      object.transform().SetPosition(route.GetRoutePoint(-10.0f - 8.0f * float(i)).position);
      controllers.push_back(&object.AddComponent<kit::CarController>());
      auto& positioning = object.AddComponent<kit::PositioningCar>();
      positioning.SetLapsCount(2);
      object.SetActive(true);
      cars.push_back(&positioning);
      host.cars.push_back(Car(i));
    }
    host.playerCar = Car(0);
    world.Step(0.02f);  // the cars take their places on the grid
  }

  kit::CarController* Car(int i) { return controllers[static_cast<std::size_t>(i)]; }

  // One physics step: each car moves `speed * dt` along the route, turned by its slip angle.
  void Step(const std::vector<float>& speeds, float slipDegrees = 0.0f) {
    for (std::size_t i = 0; i < cars.size() && i < speeds.size(); ++i) {
      engine::Transform& t = cars[i]->transform();
      const float at = cars[i]->ProgressDistance() + speeds[i] * 0.02f;
      const auto p = route.GetRoutePoint(at);
      const float yaw = std::atan2(p.direction.x, p.direction.z) - slipDegrees * physics::kDegToRad;
      t.SetPositionAndRotation(p.position, physics::YawRotation(yaw));
    }
    world.Step(0.02f);
  }
  void Run(float seconds, const std::vector<float>& speeds, float slip = 0.0f) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) Step(speeds, slip);
  }
};

TEST_F(StatisticsTest, LapAndRaceTimesFollowThePhysicsSteps) {
  kit::CarStatistic stat(Car(0), "Player 1", {}, true);
  EXPECT_EQ(stat.Car(), Car(0));
  EXPECT_EQ(stat.LapsCount(), 2);
  Run(1.0f, {0.0f});
  EXPECT_EQ(stat.TotalRaceTime(), 0.0f);  // not started: nothing counts

  host.started = true;
  const float length = route.Length();
  const float firstLap = (length + 10.0f) / 20.0f;  // from the grid, 10 m behind the line
  Run(firstLap + 1.0f, {20.0f});
  ASSERT_EQ(stat.LapTimes().size(), 1u);
  EXPECT_NEAR(stat.LapTimes()[0], firstLap, 0.05f);
  EXPECT_EQ(stat.CurrentLap(), 2);
  Run(length / 25.0f, {25.0f});
  EXPECT_TRUE(stat.IsFinished());
  ASSERT_EQ(stat.LapTimes().size(), 2u);
  EXPECT_NEAR(stat.BestLapTime(), stat.LapTimes()[1], 1e-4f);
  EXPECT_LT(stat.LapTimes()[1], firstLap);
  const float total = stat.TotalRaceTime();
  EXPECT_NEAR(total, stat.LapTimes()[0] + stat.LapTimes()[1], 0.03f);
  Run(1.0f, {25.0f});
  EXPECT_EQ(stat.TotalRaceTime(), total);  // stopped at the finish
  stat.SetRaceTime(99.5f);
  EXPECT_EQ(stat.TotalRaceTime(), 99.5f);
}

// Resets once a car has finished (a computer car driving on past the line) are not resets of
// its race; a car the countdown finished says so, with the laps it drove.
TEST_F(StatisticsTest, ResetsAfterTheFinishAndCountdownFinishesAreTold) {
  kit::CarStatistic finisher(Car(0), "Player 1", {}, true);
  kit::CarStatistic forced(Car(1), "Emma(b)", {}, true);
  host.started = true;
  Car(0)->ResetPosition();
  Run((2.0f * route.Length() + 20.0f) / 25.0f, {25.0f, 5.0f});
  ASSERT_TRUE(finisher.IsFinished());
  Car(0)->ResetPosition();
  Car(0)->ResetPosition();
  EXPECT_EQ(finisher.Resets(), 1);
  EXPECT_EQ(finisher.ResetsAfterFinish(), 2);
  EXPECT_FALSE(finisher.FinishedByCountdown());

  ASSERT_FALSE(forced.IsFinished());
  EXPECT_FALSE(forced.FinishedByCountdown());
  cars[1]->ForceFinish();
  EXPECT_TRUE(forced.IsFinished());
  EXPECT_TRUE(forced.FinishedByCountdown());
  EXPECT_LT(forced.LapTimes().size(), 2u);
}

// A networked copy runs on over the line until its owner's finish event comes: the laps past the
// race's last are no laps of the race, and the owner's time, once given, stays.
TEST_F(StatisticsTest, ACopyThatRunsOnRecordsNoLapBeyondTheRaceAndKeepsItsOwnersTime) {
  cars[0]->SetIsLocal(false);
  kit::CarStatistic stat(Car(0), "Remote", {}, false);
  host.started = true;
  const float length = route.Length();
  Run((3.0f * length + 10.0f) / 20.0f + 1.0f, {20.0f});  // three laps of a two-lap race
  EXPECT_FALSE(stat.IsFinished());
  EXPECT_EQ(stat.LapTimes().size(), 2u);
  EXPECT_FALSE(stat.Settled());
  stat.SetRaceTime(50.0f);
  cars[0]->ForceFinish();
  Run(1.0f, {20.0f});
  EXPECT_TRUE(stat.Settled());
  EXPECT_EQ(stat.TotalRaceTime(), 50.0f);
}

// The owner of a finished copy leaves (back to its menus): the copy goes, in the same frame as
// the finish at worst, and the statistic still counts the car finished with its owner's time.
TEST_F(StatisticsTest, ACopyFinishedByItsOwnerStaysFinishedOnceItIsGone) {
  cars[0]->SetIsLocal(false);
  kit::CarStatistic stat(Car(0), "Remote", {}, false);
  host.started = true;
  Run(1.0f, {20.0f});
  stat.SetRaceTime(42.0f);
  cars[0]->ForceFinish();
  engine::Destroy(cars[0]->gameObject());
  cars.erase(cars.begin());
  Run(0.1f, {});
  EXPECT_EQ(stat.Car(), nullptr);
  EXPECT_TRUE(stat.IsFinished());
  EXPECT_TRUE(stat.Settled());
  EXPECT_EQ(stat.TotalRaceTime(), 42.0f);
}

TEST_F(StatisticsTest, AStatisticOutlivesItsCar) {
  kit::CarStatistic stat(Car(1), "Emma(b)", {}, true);
  host.started = true;
  Run(1.0f, {0.0f, 20.0f});
  const float time = stat.TotalRaceTime();
  EXPECT_NEAR(time, 1.0f, 0.03f);
  engine::Destroy(cars[1]->gameObject());
  cars.erase(cars.begin() + 1);
  Run(1.0f, {0.0f});
  EXPECT_EQ(stat.Car(), nullptr);
  EXPECT_EQ(stat.TotalRaceTime(), time);
  EXPECT_EQ(stat.PlayerName(), "Emma(b)");
}

TEST_F(StatisticsTest, DriftPointsAreBankedWhenASlideEndsCleanly) {
  kit::CarStatisticsDriftRegime drift(Car(0), "Player 1", true);
  std::vector<float> totals;
  auto sub = drift.TotalScoreChanged.Subscribe([&](float t) { totals.push_back(t); });
  host.started = true;
  Run(1.0f, {20.0f});
  Run(2.5f, {20.0f}, 30.0f);  // sliding 30 degrees at 72 km/h
  EXPECT_TRUE(drift.IsDrifting());
  EXPECT_EQ(drift.TotalScore(), 0.0f);
  Run(1.5f, {20.0f});  // straight again: the drift ends cleanly
  ASSERT_EQ(totals.size(), 1u);
  // 100 points per metre x about 50 m x 30/90 (the regime's defaults)
  EXPECT_NEAR(drift.TotalScore(), 1666.0f, 60.0f);
  EXPECT_NEAR(drift.Money(), drift.TotalScore() * 0.004f, 1e-3f);
}

TEST_F(StatisticsTest, AWallOrADriftResetObjectLosesTheRunningDrift) {
  kit::CarStatisticsDriftRegime drift(Car(0), "Player 1", true);
  host.started = true;
  engine::GameObject& wall = world.CreateObject("wall");
  wall.SetTag(kit::TrackScene::kWallTag);
  engine::GameObject& stack = world.CreateObject("tyres");
  stack.SetTag("ResetDriftCollision");
  engine::GameObject& other = world.CreateObject("another car");

  for (engine::GameObject* hit : {&wall, &stack}) {
    Run(3.0f, {20.0f}, 30.0f);
    engine::Collision collision;
    collision.gameObject = hit;
    engine::DispatchCollisionEnter(cars[0]->gameObject(), collision);
    Run(1.5f, {20.0f});
    EXPECT_EQ(drift.TotalScore(), 0.0f) << hit->name();
  }
  // Touching another car does not.
  Run(3.0f, {20.0f}, 30.0f);
  engine::Collision touch;
  touch.gameObject = &other;
  engine::DispatchCollisionEnter(cars[0]->gameObject(), touch);
  Run(1.5f, {20.0f});
  EXPECT_GT(drift.TotalScore(), 0.0f);
}

TEST_F(StatisticsTest, ACopyIsScoredByItsOwnerAndTheRaceEndBanksTheRunningDrift) {
  kit::CarStatisticsDriftRegime copy(Car(1), "Remote", false);
  kit::CarStatisticsDriftRegime mine(Car(0), "Player 1", true);
  int raised = 0;
  auto sub = copy.TotalScoreChanged.Subscribe([&](float) { ++raised; });
  host.started = true;
  Run(3.0f, {20.0f, 20.0f}, 30.0f);
  host.ended = true;
  Run(0.1f, {20.0f, 20.0f});
  EXPECT_GT(mine.TotalScore(), 0.0f);  // banked at the end
  EXPECT_EQ(copy.TotalScore(), 0.0f);  // a copy does not score itself
  copy.UpdateScore(500.0f);
  copy.UpdateScore(500.0f);  // same value: not raised again
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(copy.TotalScore(), 500.0f);
}

// The run may stop the moment the last car finishes: a slide over the line is banked by the
// finish itself, and what the car does afterwards scores nothing.
TEST_F(StatisticsTest, TheFinishBanksTheRunningDriftAndEndsTheScoring) {
  kit::CarStatisticsDriftRegime drift(Car(0), "Player 1", true);
  host.started = true;
  Run(1.0f, {20.0f});
  Run(2.0f, {20.0f}, 30.0f);
  ASSERT_TRUE(drift.IsDrifting());
  cars[0]->ForceFinish();
  const float banked = drift.TotalScore();
  EXPECT_GT(banked, 0.0f);
  EXPECT_FALSE(drift.IsDrifting());
  Run(3.0f, {20.0f}, 30.0f);
  Run(1.5f, {20.0f});
  EXPECT_EQ(drift.TotalScore(), banked);
}

class NetCar : public kit::IMultiplayerCar {
 public:
  NetCar(kit::CarController* car, std::string name, bool mine) : m_Car(car), m_Name(std::move(name)), m_Mine(mine) {}
  kit::CarController* Car() const override { return m_Car; }
  std::string NickName() const override { return m_Name; }
  bool IsMine() const override { return m_Mine; }

 private:
  kit::CarController* m_Car;
  std::string m_Name;
  bool m_Mine;
};

TEST_F(StatisticsTest, DriftRaceEntityRatesByTotalScoreOnEveryChange) {
  kit::DriftRaceEntity entity(host);
  const auto& stats = entity.DriftStatistics();
  ASSERT_EQ(stats.size(), 4u);
  EXPECT_EQ(entity.PlayerDriftStatistics(), stats[0]);
  EXPECT_EQ(stats[0]->PlayerName(), kit::WorldLoading::PlayerName());
  EXPECT_NE(stats[1]->PlayerName().find("(b)"), std::string::npos);

  kit::CarStatisticsDriftRegime* first = stats[0];
  kit::CarStatisticsDriftRegime* third = stats[2];
  third->UpdateScore(300.0f);  // overtakes
  EXPECT_EQ(host.ratingChanges, 1);
  EXPECT_EQ(stats[0], third);
  EXPECT_EQ(stats[1], first);  // the others keep their order
  stats[3]->UpdateScore(100.0f);
  EXPECT_EQ(host.ratingChanges, 2);  // raised on every change, even without a new order
  EXPECT_EQ(stats[0], third);

  int added = 0;
  auto sub = entity.MultiplayerCarAdded.Subscribe([&] { ++added; });
  NetCar net(Car(3), "Ana", false);
  entity.AddMultiplayerCar(net);
  EXPECT_EQ(added, 1);
  ASSERT_EQ(stats.size(), 5u);
  EXPECT_EQ(stats[4]->PlayerName(), "Ana");
  EXPECT_EQ(entity.PlayerDriftStatistics(), first);
  stats[4]->UpdateScore(1000.0f);
  EXPECT_EQ(stats[0]->PlayerName(), "Ana");
}

}  // namespace
