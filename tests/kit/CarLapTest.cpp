// A real car (CarController on its Rigidbody, in the track's scene) driven by scripted input
// from a simple line-following controller laps each shipped track: the kit's scene, the car,
// positioning and statistics work together, and lap time and progress agree with the route.

#include "FakeRaceHost.h"
#include "RouteDriving.h"
#include "common/PhysicsLayers.h"
#include "engine/EngineFixture.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/TrackScene.h"
#include "platform/physics/Plane.h"
#include "platform/physics/Rigidbody.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

class CarLap : public enginetest::EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  kittest::FakeRaceHost host;
};

// Throttle for the speed the bends ahead allow, steering toward a point a little ahead.
void DriveAlong(kit::CarController& car, const kit::PositioningCar& positioning) {
  const float speed = car.CurrentSpeed();
  const float progress = positioning.ProgressDistance();
  const float safe = kittest::SafeSpeedAhead(progress, speed);
  float vertical = speed < safe ? 1.0f : (speed > safe + 1.5f ? -1.0f : 0.2f);
  const float slip = std::abs(car.VelocityAngle());
  if (speed > 3.0f && slip > 5.0f && vertical > 0.0f) vertical = slip > 10.0f ? 0.0f : 0.3f;
  car.UpdateControls(kittest::SteerAlongRoute(car, progress), vertical, false);
}

// A car of the given tuning on the pole of the loaded track scene, with its positioning, awake.
struct PoleCar {
  engine::GameObject& object;
  kit::CarController& car;
  kit::PositioningCar& positioning;
};
PoleCar CarOnPole(engine::World& world, const GameBalance::CarPreset& preset) {
  const engine::Transform& pole = kit::TrackScene::Current()->StartPositions()[0]->transform();
  engine::GameObject& object = world.CreateObject("car");
  object.SetActive(false);
  object.SetLayer(PhysicsLayers::Car);
  object.transform().SetPositionAndRotation(pole.position(), pole.rotation());
  auto& car = object.AddComponent<kit::CarController>(preset.CarTemplate().config, preset.CarTemplate().body);
  auto& positioning = object.AddComponent<kit::PositioningCar>();
  object.SetActive(true);
  return {object, car, positioning};
}

TEST_P(CarLap, AScriptedCarCompletesALapOfTheTrack) {
  ASSERT_NE(GameBalance::B::Settings(), nullptr);
  auto coupe = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Coupe");
  ASSERT_TRUE(coupe);
  kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
  engine::SceneManager::LoadScene(GetParam());
  const kit::TrackScene& scene = *kit::TrackScene::Current();
  world.CreateObject("race controller").AddComponent<kittest::HostStepper>(host);

  auto [object, car, positioning] = CarOnPole(world, *coupe);
  positioning.SetLapsCount(1);
  host.playerCar = &car;
  host.cars = {&car};
  kit::CarStatistic stat(&car, "Player", car.m_carimage, true);
  world.Step(0.02f);
  host.started = true;

  const float length = kit::PositioningSystem::PositioningAndAiPath().Length();
  float driven = 0.0f, worstOffset = 0.0f;
  for (int frame = 0; frame < 12000 && !positioning.IsFinished(); ++frame) {
    DriveAlong(car, positioning);
    world.Step(0.02f);
    driven += car.CurrentSpeed() * 0.02f;
    const glm::vec3 p = object.transform().position();
    worstOffset = std::max(worstOffset, kit::PositioningSystem::PositioningAndAiPath().Project({p.x, p.z}).offset);
  }
  ASSERT_TRUE(positioning.IsFinished()) << GetParam() << ": progress " << positioning.ProgressDistance() << " of " << length;
  EXPECT_EQ(host.endGames, 1);  // the player's car finishing ends the game
  ASSERT_EQ(stat.LapTimes().size(), 1u);
  const float lapTime = stat.LapTimes()[0];
  EXPECT_EQ(stat.TotalRaceTime(), lapTime);
  // Finished on the line: one route length of progress.
  EXPECT_GE(positioning.ProgressDistance(), length);
  EXPECT_LT(positioning.ProgressDistance(), length + 1.5f);
  // The car drove about the route's length, at a speed a car can lap at.
  EXPECT_NEAR(driven, length, length * 0.06f);
  EXPECT_GT(length / lapTime, 12.0f) << lapTime;
  EXPECT_LT(length / lapTime, 45.0f) << lapTime;
  EXPECT_LT(worstOffset, scene.Data().RouteTolerance);
  RecordProperty("LapTime", std::to_string(lapTime));
}

INSTANTIATE_TEST_SUITE_P(Shipped, CarLap, ::testing::Values("CoastlineCircuit", "HairpinValley", "DriftPark"));

}  // namespace

namespace {

class CarReset : public enginetest::EngineTest {
 protected:
  kittest::FakeRaceHost host;
};

TEST_F(CarReset, ResettingACarPutsItOnTheRouteAtItsProgressWithoutGain) {
  kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
  engine::SceneManager::LoadScene("DriftPark");
  const kit::TrackScene& scene = *kit::TrackScene::Current();
  const engine::Transform& slot = scene.StartPositions()[3]->transform();
  engine::GameObject& object = world.CreateObject("car");
  object.SetActive(false);
  object.transform().SetPositionAndRotation(slot.position(), slot.rotation());
  auto& car = object.AddComponent<kit::CarController>();
  auto& positioning = object.AddComponent<kit::PositioningCar>();
  object.SetActive(true);
  EXPECT_EQ(positioning.Car(), &car);
  world.Step(0.02f);
  host.started = true;
  for (int i = 0; i < 150; ++i) {  // full throttle, steering hard: off the line into the run-off
    car.UpdateControls(0.6f, 1.0f, false);
    world.Step(0.02f);
  }
  const float before = positioning.ProgressDistance();
  car.ResetPosition();
  world.Step(0.02f);
  const glm::vec3 at = object.transform().position();
  const auto& route = kit::PositioningSystem::PositioningAndAiPath();
  EXPECT_LT(route.Project({at.x, at.z}).offset, 0.5f);  // back on the route
  EXPECT_LE(positioning.ProgressDistance(), before + 0.5f);
  EXPECT_NEAR(positioning.ProgressDistance(), before, 2.0f);
  EXPECT_GT(glm::dot(object.transform().forward(), route.GetRoutePoint(before).direction), 0.98f);
}

}  // namespace

namespace {

TEST_F(CarReset, AResetCarTriggerPutsTheCarBackOnTheRoute) {
  kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
  engine::SceneManager::LoadScene("CoastlineCircuit");
  engine::GameObject* trap = engine::GameObject::FindWithTag("ResetCarTrigger");
  ASSERT_NE(trap, nullptr);
  const auto& route = kit::PositioningSystem::PositioningAndAiPath();
  const glm::vec3 in = trap->transform().position();
  ASSERT_GT(route.Project({in.x, in.z}).offset, 7.0f);  // beside the road, in the run-off

  // A car that has been racing up to the corner slides into the gravel trap.
  engine::GameObject& object = world.CreateObject("car");
  object.SetActive(false);
  object.SetLayer(PhysicsLayers::Car);
  const float corner = route.Project({in.x, in.z}).distance;
  const auto before = route.GetRoutePoint(corner);
  object.transform().SetPositionAndRotation(before.position,
                                            physics::YawRotation(std::atan2(before.direction.x, before.direction.z)));
  object.AddComponent<kit::CarController>();
  auto& positioning = object.AddComponent<kit::PositioningCar>();
  object.SetActive(true);
  world.Step(0.02f);
  host.started = true;
  world.Step(0.02f);
  const float progress = positioning.ProgressDistance();
  object.GetComponent<physics::Rigidbody>()->SetPosition(in);
  for (int i = 0; i < 5; ++i) world.Step(0.02f);
  const glm::vec3 at = object.transform().position();
  EXPECT_LT(route.Project({at.x, at.z}).offset, 0.5f);
  EXPECT_LE(positioning.ProgressDistance(), progress + 0.5f);
}

}  // namespace

#include "platform/kit/CarStatisticsDriftRegime.h"

namespace {

TEST_F(CarReset, AHandBrakeSlideOfARealCarScoresDriftPoints) {
  ASSERT_NE(GameBalance::B::Settings(), nullptr);
  auto coupe = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Coupe");
  ASSERT_TRUE(coupe);
  kit::RegisterTrackScenes(world.scenes(), COUNTERSTEER_CONTENT_DIR);
  engine::SceneManager::LoadScene("DriftPark");
  world.CreateObject("race controller").AddComponent<kittest::HostStepper>(host);
  auto [object, car, positioning] = CarOnPole(world, *coupe);
  kit::CarStatisticsDriftRegime drift(&car, "Player", true);
  world.Step(0.02f);
  host.started = true;

  float bestSlip = 0.0f;
  bool banked = false;
  auto sub = drift.TotalScoreChanged.Subscribe([&](float) { banked = true; });
  for (int frame = 0; frame < 1500 && !banked; ++frame) {
    const float t = float(frame) * 0.02f;
    if (t < 4.0f) {
      DriveAlong(car, positioning);  // up to speed along the route
    } else if (t < 4.5f) {
      car.UpdateControls(1.0f, 0.0f, true);  // hand brake and full lock: the rear steps out
    } else if (t < 7.0f) {
      // Hold the slide: counter-steer against it, with throttle.
      const float slip = car.VelocityAngle();
      car.UpdateControls(std::clamp(slip / 30.0f, -1.0f, 1.0f), 0.7f, false);
    } else {
      car.UpdateControls(0.0f, 0.0f, false);  // straighten up and let it end
    }
    world.Step(0.02f);
    bestSlip = std::max(bestSlip, std::abs(car.VelocityAngle()));
  }
  EXPECT_GT(bestSlip, 20.0f);
  EXPECT_TRUE(banked);
  EXPECT_GT(drift.TotalScore(), 0.0f);
}

}  // namespace
