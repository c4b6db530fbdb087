#include "AiFixture.h"

#include "platform/engine/Time.h"
#include "platform/kit/LimitSpeedTriggerZone.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/AssetDatabase.h"
#include "settings/RegimeSettings.h"

#include <cmath>

namespace {

using aitest::AiTest;

TEST_F(AiTest, SendsNothingBeforeTheStart) {
  MakeRoute();
  AddDriver();
  Place(100.0f, 0.0f);
  Frames(20);
  EXPECT_TRUE(model->sent.empty());
  host.started = true;
  Frames(1);
  ASSERT_EQ(model->sent.size(), 1u);
  EXPECT_FALSE(model->sent.back().brake);  // the driver never uses the hand brake
}

TEST_F(AiTest, TargetSpeedFallsWithTheAngleToTheAimPoint) {
  MakeRoute();
  auto& driver = AddDriver();
  host.started = true;
  struct Case {
    float yaw;
    float expected;
  };
  // Default tuning: 160 km/h straight, 30 km/h from 30 degrees off, linear between.
  for (const Case& c : {Case{0.0f, 160.0f}, Case{15.0f, 95.0f}, Case{-15.0f, 95.0f}, Case{30.0f, 30.0f},
                        Case{90.0f, 30.0f}, Case{180.0f, 30.0f}}) {
    Place(300.0f, c.yaw);
    Frames(1);
    EXPECT_NEAR(driver.LastTargetSpeed(), c.expected, 0.5f) << "yaw " << c.yaw;
  }
}

TEST_F(AiTest, ThrottleFollowsTheGapToTheTargetSpeed) {
  MakeRoute();
  auto& driver = AddDriver();
  host.started = true;
  Place(300.0f, 0.0f);
  struct Case {
    float speedKmh;
    float vertical;
  };
  // Below the target: full throttle once 1 km/h short; equal: 0; above: lift off, never brake.
  for (const Case& c : {Case{0.0f, 1.0f}, Case{159.5f, 0.5f}, Case{160.0f, 0.0f}, Case{200.0f, 0.0f}}) {
    model->speed = c.speedKmh / 3.6f;
    Frames(1);
    EXPECT_NEAR(driver.Vertical, c.vertical, 1e-3f) << c.speedKmh << " km/h";
  }
}

TEST_F(AiTest, SpeedLimitZoneSetsTheTargetAndMayAllowBraking) {
  MakeRoute();
  auto& driver = AddDriver();
  host.started = true;
  Place(300.0f, 25.0f);  // a sharp angle would ask for 55 km/h
  model->speed = 100.0f / 3.6f;
  for (bool brake : {false, true}) {
    auto& zone = world.CreateObject("zone");
    zone.AddComponent<kit::LimitSpeedTriggerZone>(70.0f, brake);
    driver.OnTriggerEnter(zone);
    Frames(1);
    EXPECT_FLOAT_EQ(driver.LastTargetSpeed(), 70.0f);
    EXPECT_FLOAT_EQ(driver.Vertical, brake ? -1.0f : 0.0f);
    driver.OnTriggerExit(zone);
  }
  Frames(1);  // out of the zone: the angle rule again
  EXPECT_GT(driver.LastTargetSpeed(), 30.0f);
  EXPECT_LT(driver.LastTargetSpeed(), 70.0f);
}

TEST_F(AiTest, SteeringMovesTowardTheAimAtTheSetRate) {
  MakeRoute();
  auto& driver = AddDriver();
  host.started = true;
  Place(300.0f, -60.0f);  // aim far to the right: wanted +1
  Frames(1);
  EXPECT_NEAR(driver.Horizontal, 5.0f * 0.02f, 1e-5f);
  Frames(30);
  EXPECT_FLOAT_EQ(driver.Horizontal, 1.0f);  // reaches it and does not overshoot
  Place(300.0f, 0.0f);
  Frames(1);
  EXPECT_NEAR(driver.Horizontal, 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(model->sent.back().horizontal, driver.Horizontal);
}

TEST_F(AiTest, AStuckCarIsResetWhileTheClockIsYoungThenBacksOutThenIsResetAgain) {
  MakeRoute();
  auto& driver = AddDriver();  // wait 2 s, reverse 2 s, reset window 6 s
  host.started = true;
  Place(300.0f, 0.0f);
  model->speed = 0.0f;
  // Stuck from the start: the last reversal "ended" at clock 0, so within 6 s it is a reset.
  Frames(101);
  EXPECT_EQ(model->resets, 0);
  Frames(1);
  EXPECT_EQ(model->resets, 1);
  EXPECT_FALSE(driver.Reverse);
  EXPECT_FLOAT_EQ(driver.LastReverceTime, 0.0f);  // a reset does not stamp it

  // Moving clears the stuck time.
  model->speed = 10.0f;
  Frames(250);
  EXPECT_FLOAT_EQ(driver.ReverseTimer, 0.0f);
  ASSERT_GT(engine::Time::time(), 6.0);

  // Stuck again past the window: back out with this step's inputs negated.
  model->speed = 0.0f;
  Frames(101);
  const auto forward = model->sent.back();
  Frames(1);
  EXPECT_TRUE(driver.Reverse);
  EXPECT_FLOAT_EQ(driver.Vertical, -forward.vertical);
  EXPECT_FLOAT_EQ(driver.Horizontal, -forward.horizontal);
  // Reversing sends the same inputs for ReverceTime; the step that ends it sends nothing.
  std::size_t sentWhileReversing = 0;
  while (driver.Reverse && sentWhileReversing < 200) {
    const std::size_t before = model->sent.size();
    Frames(1);
    const std::size_t sent = model->sent.size() - before;
    if (driver.Reverse) {
      EXPECT_EQ(sent, 1u);
      EXPECT_FLOAT_EQ(model->sent.back().vertical, -forward.vertical);
    } else {
      EXPECT_EQ(sent, 0u);
    }
    sentWhileReversing += sent;
  }
  EXPECT_NEAR(static_cast<float>(sentWhileReversing), 100.0f, 1.0f);  // 2 s of 0.02 s steps
  EXPECT_NEAR(driver.LastReverceTime, engine::Time::time(), 1e-3);

  // Stuck again at once: within the window, so a reset, and again a reset.
  Frames(102);
  EXPECT_EQ(model->resets, 2);
  Frames(102);
  EXPECT_EQ(model->resets, 3);
  EXPECT_FALSE(driver.Reverse);
  EXPECT_EQ(driver.ResetCount(), 3);
}

TEST_F(AiTest, UnsafeDivisorsAreLoggedAndReplaced) {
  MakeRoute();
  engine::LogCapture log;
  GameBalance::AiConfig config;
  config.LookAngleSppedFactor = 0.0f;
  model->maxSteer = -5.0f;
  auto& driver = AddDriver(config);
  host.started = true;
  Place(300.0f, 10.0f);
  Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LookAngleSppedFactor"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MaxSteerAngle"));
  EXPECT_GT(driver.LookAngleSppedFactor(), 0.0f);
  EXPECT_TRUE(std::isfinite(driver.Horizontal));
  EXPECT_TRUE(std::isfinite(driver.Vertical));
}

TEST_F(AiTest, NoRouteOrNoRegimeSendsNothing) {
  engine::LogCapture log;
  AddDriver();  // no positioning system in the scene
  host.started = true;
  Frames(5);
  EXPECT_TRUE(model->sent.empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);  // said once, not every step

}

TEST_F(AiTest, NoRegimeLogsAndSendsNothing) {
  GameBalance::AssetDatabase::Current().SetContentDir("/nonexistent/content");  // no settings at all
  MakeRoute();
  engine::LogCapture log;
  car.AddComponent<ai::DriftAIControlll>().SetCar(model);
  host.started = true;
  Frames(5);
  EXPECT_TRUE(model->sent.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no regime settings"));
}

TEST_F(AiTest, TakesTheTuningOfTheRegimeInForce) {
  MakeRoute();
  auto& driver = car.AddComponent<ai::DriftAIControlll>();
  driver.SetCar(model);
  host.started = true;
  Frames(1);
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  ASSERT_NE(regime, nullptr);
  EXPECT_FLOAT_EQ(driver.MaxSpeed(), regime->GetAiConfig().MaxSpeed);
  EXPECT_FLOAT_EQ(driver.LookAheadForTargetFactor1(), regime->GetAiConfig().SpeedFactorToFirstTargetPoint);
  EXPECT_EQ(model->sent.size(), 1u);
}

TEST(LookAngle, IsTheArcCosineOfTheClampedDirection) {
  struct Case {
    glm::vec3 p;
    float degrees;
  };
  for (const Case& c : {Case{{0, 0, 0}, 0.0f}, Case{{0, 0, 5}, 0.0f}, Case{{0, 0, -2}, 180.0f},
                        Case{{3, 0, 0}, 90.0f}, Case{{1, 0, 1}, 45.0f}, Case{{0, 1e-20f, 1e20f}, 0.0f}}) {
    const float a = ai::DriftAIControlll::LookAngle(c.p);
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_NEAR(a, c.degrees, 1e-3f);
  }
}

TEST_F(AiTest, CopyKeepsItsTuningAndStartsItsManoeuvreAndCarAfresh) {
  MakeRoute();
  GameBalance::AiConfig config;
  config.MaxSpeed = 123.0f;
  auto& driver = AddDriver(config);
  host.started = true;
  Place(300.0f, 0.0f);
  Frames(1);
  driver.Reverse = true;
  driver.ReverseTimer = 1.5f;
  driver.LastReverceTime = 4.0f;
  ASSERT_EQ(driver.Car(), model.get());

  ai::DriftAIControlll* copy = world.Instantiate(driver);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->MaxSpeed(), 123.0f);
  EXPECT_FALSE(copy->Reverse);
  EXPECT_FLOAT_EQ(copy->ReverseTimer, 0.0f);
  EXPECT_FLOAT_EQ(copy->LastReverceTime, 0.0f);
  EXPECT_EQ(copy->Car(), nullptr);  // it finds its own car before its first step
  EXPECT_EQ(copy->ResetCount(), 0);
  EXPECT_TRUE(driver.Reverse);  // the original is untouched
}

}  // namespace
