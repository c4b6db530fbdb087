/*
 * Moves cars along a closed route and checks their progress, laps, finish and reset point. A fake
 * race host supplies the race state (started, multiplayer, which car is the player's) and counts
 * the calls made to it. Cars are placed by hand and not driven by physics; the world step after a
 * move lets the car take in its new position. SetUp builds the route and one car on the grid, and
 * the tests set the host's flags before driving.
 */
#include "FakeRaceHost.h"
#include "engine/EngineFixture.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/PositioningSystem.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace {

// A stadium route: straights up x = 0 and down x = 80, half circles of radius 40; the finish
// line across the middle of the first straight.
std::vector<glm::vec2> Stadium() {
  // The pieces meet without repeating a point: the first straight stops at z = 175 because the arc
  // supplies (0, 200), and the last arc stops at i = 7 because i = 8 would give (0, 0) again. That
  // makes 8 + 9 + 7 + 8 = 32 points.
  std::vector<glm::vec2> w;
  for (float z = 0; z < 200; z += 25) w.emplace_back(0, z);
  for (int i = 0; i <= 8; ++i) {
    const float a = std::numbers::pi_v<float> * float(i) / 8.0f;
    w.emplace_back(40 - 40 * std::cos(a), 200 + 40 * std::sin(a));
  }
  for (float z = 175; z > 0; z -= 25) w.emplace_back(80, z);
  for (int i = 0; i < 8; ++i) {
    const float a = std::numbers::pi_v<float> * float(i) / 8.0f;
    w.emplace_back(40 + 40 * std::cos(a), -40 * std::sin(a));
  }
  return w;
}

class PositioningCarTest : public enginetest::EngineTest {
 protected:
  kittest::FakeRaceHost host;
  int dummy = 0;
  // Stands in for the car's CarController: only ever compared, never used.
  kit::CarController* const playerCar = reinterpret_cast<kit::CarController*>(&dummy);
  kit::PositioningSystem* system = nullptr;
  kit::PositioningCar* car = nullptr;
  // Shared by all cars MakeCar creates, so a test with two cars sees their sum.
  int laps = 0, finishes = 0, forced = 0;
  std::vector<engine::Subscription> subscriptions;

  void SetUp() override {
    system = &world.CreateObject("track").AddComponent<kit::PositioningSystem>();
    system->SetRoute(Stadium(), {{-8, 100}, {8, 100}}, 10.0f);
    // The finish line is at z = 100, so a car at z = 90 starts at a progress of -10.
    car = &MakeCar({0, 0, 90});
  }

  kit::PositioningCar& MakeCar(glm::vec3 at) {
    engine::GameObject& object = world.CreateObject("car");
    object.transform().SetPosition(at);
    auto& positioning = object.AddComponent<kit::PositioningCar>();
    positioning.SetLapsCount(2);
    subscriptions.push_back(positioning.OnLapCompleted->Subscribe([this](int) { ++laps; }));
    subscriptions.push_back(positioning.OnFinishRaceAction->Subscribe([this] { ++finishes; }));
    subscriptions.push_back(positioning.OnForceFinishAction->Subscribe([this] { ++forced; }));
    return positioning;
  }

  // Moves the car along the route by `metres`, a physics step per half metre.
  void Drive(kit::PositioningCar& c, float metres) {
    const auto& route = kit::PositioningSystem::PositioningAndAiPath();
    const float step = metres < 0 ? -0.5f : 0.5f;
    // Progress is read once and the target then advances by itself, so the car goes on moving even
    // when its progress has stopped counting.
    float at = c.ProgressDistance();
    // Absolute values let a negative distance drive backwards; 12 m takes 24 steps either way.
    for (float d = 0; std::abs(d) < std::abs(metres); d += step) {
      at += step;
      c.transform().SetPosition(route.GetRoutePoint(at).position);
      world.Step(0.02f);
    }
  }
};

// Before the start, progress follows the position even backwards: from z = 90 to z = 50 it goes
// from -10 to -50, with no lap counted.
TEST_F(PositioningCarTest, OnTheGridNothingCountsUntilTheStart) {
  world.Step(0.02f);
  EXPECT_NEAR(car->ProgressDistance(), -10.0f, 0.5f);
  car->transform().SetPosition({0, 0, 50});  // the controller moves it to its slot
  world.Step(0.02f);
  EXPECT_NEAR(car->ProgressDistance(), -50.0f, 0.5f);
  EXPECT_EQ(car->CurrentLap(), 1);
  EXPECT_EQ(laps, 0);
}

TEST_F(PositioningCarTest, ThePlayersLastLapFinishesAndEndsTheGame) {
  // The car counts as the player's because it and the host hold the same pointer.
  car->SetCar(playerCar);
  host.playerCar = playerCar;
  host.started = true;
  world.Step(0.02f);
  const float length = kit::PositioningSystem::PositioningAndAiPath().Length();
  // From -10 this ends at length + 2, just past the line. Crossing 0 on the way opens the first
  // lap and completes none.
  Drive(*car, length + 12.0f);
  EXPECT_EQ(laps, 1);
  EXPECT_EQ(car->CurrentLap(), 2);
  EXPECT_FALSE(car->IsFinished());
  Drive(*car, length);
  EXPECT_EQ(laps, 2);
  EXPECT_TRUE(car->IsFinished());
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(host.endGames, 1);
  // Offline, the finish goes to the host as the end of the game and not as an event to send.
  EXPECT_EQ(host.finishEvents, 0);
  // Finished, the progress stays where it was.
  const float kept = car->ProgressDistance();
  Drive(*car, 30.0f);
  EXPECT_EQ(car->ProgressDistance(), kept);
  EXPECT_EQ(finishes, 1);
}

TEST_F(PositioningCarTest, OnlineThePlayersFinishIsSentAndOtherCarsFinishQuietly) {
  host.started = true;
  host.multiplayer = true;
  host.playerCar = playerCar;
  world.Step(0.02f);
  const float length = kit::PositioningSystem::PositioningAndAiPath().Length();
  // From -10 this reaches 2 * length + 2, enough for both laps in one go.
  Drive(*car, 2 * length + 12.0f);  // a computer car: not the player's
  EXPECT_TRUE(car->IsFinished());
  EXPECT_EQ(host.finishEvents + host.endGames, 0);

  kit::PositioningCar& mine = MakeCar({0, 0, 90});
  mine.SetCar(playerCar);
  world.Step(0.02f);
  Drive(mine, 2 * length + 12.0f);
  EXPECT_TRUE(mine.IsFinished());
  EXPECT_EQ(host.finishEvents, 1);
  EXPECT_EQ(host.endGames, 0);
}

// For a copy, ForceFinish sets the flag and raises neither action. For the player's own car it
// raises both and sends the finish, even though that car is still on the grid.
TEST_F(PositioningCarTest, ForceFinishMarksCopiesAndFinishesTheOwnCar) {
  host.started = true;
  host.multiplayer = true;
  host.playerCar = playerCar;
  kit::PositioningCar& copy = *car;
  copy.SetIsLocal(false);
  world.Step(0.02f);
  const float length = kit::PositioningSystem::PositioningAndAiPath().Length();
  Drive(copy, 2 * length + 12.0f);
  // Laps are counted on a copy as well; what it does not do is finish by itself.
  EXPECT_EQ(laps, 2);
  EXPECT_FALSE(copy.IsFinished());  // a copy waits for its owner's finish event
  copy.ForceFinish();
  EXPECT_TRUE(copy.IsFinished());
  EXPECT_EQ(finishes + forced, 0);

  kit::PositioningCar& mine = MakeCar({0, 0, 90});
  mine.SetCar(playerCar);
  world.Step(0.02f);
  mine.ForceFinish();
  EXPECT_EQ(forced, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(mine.IsFinished());
  EXPECT_EQ(host.finishEvents, 1);
  mine.ForceFinish();  // already finished: nothing
  EXPECT_EQ(forced, 1);
  EXPECT_EQ(host.finishEvents, 1);
}

TEST_F(PositioningCarTest, TheResetPointIsOnTheRouteAtTheProgressNeverAhead) {
  host.started = true;
  world.Step(0.02f);
  // From -10 this reaches 140: 100 m to the end of the straight, then about 40 m into the half
  // circle, where the direction changes along the way.
  Drive(*car, 150.0f);
  car->transform().SetPosition(car->transform().position() + glm::vec3(7, 0, 0));  // wide
  world.Step(0.02f);
  // Read after the sideways move, which can itself shift the progress.
  const float before = car->ProgressDistance();
  const auto reset = car->GetResetPoint();
  const auto& route = kit::PositioningSystem::PositioningAndAiPath();
  EXPECT_NEAR(route.Project({reset.position.x, reset.position.z}).offset, 0.0f, 0.05f);
  const glm::vec3 facing = reset.rotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(facing, route.GetRoutePoint(before).direction), 1.0f, 1e-3f);
  car->transform().SetPositionAndRotation(reset.position, reset.rotation);
  // The car is told of the reset once it stands at the new place and before the next step measures
  // it.
  car->CarWasReset(reset.position);
  world.Step(0.02f);
  // A reset must not gain ground; the 0.01 is for rounding.
  EXPECT_LE(car->ProgressDistance(), before + 0.01f);
}

}  // namespace
