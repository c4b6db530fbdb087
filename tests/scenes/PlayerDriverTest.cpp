// Whoever the front end attaches drives the player's car: a script that holds the car still
// keeps it on the grid while the computer cars leave; one that drives off moves it; the
// player's input (the engine's axes, as a window feeds them) moves it too.

#include "platform/engine/GameContext.h"
#include "platform/engine/Input.h"
#include "platform/engine/World.h"
#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kFrames = 1000;  // 20 s of game time: the countdown and some racing

struct Progress {
  float player = 0.0f;
  float farthestOther = 0.0f;
};

// Runs the first frames of a race on the first track with the given driver.
Progress Drive(std::shared_ptr<scenes::PlayerDriver> driver, bool feedThrottle = false) {
  scenes::RaceOptions options;
  options.contentDir = COUNTERSTEER_CONTENT_DIR;
  options.seed = 3;
  options.driver = std::move(driver);
  scenes::RaceSession session(options);
  EXPECT_TRUE(session.Prepare()) << session.Error();
  session.Begin();
  for (int i = 0; i < kFrames && !session.Over(); ++i) {
    if (feedThrottle) {
      engine::ContextScope scope(session.Context());
      session.Context().Get<engine::World>().input().SetAxisOverride("Vertical", 1.0f);
    }
    session.Step();
  }
  Progress progress;
  for (const scenes::CarStanding& car : session.Snapshot().cars) {
    if (car.player)
      progress.player = car.progress;
    else
      progress.farthestOther = std::max(progress.farthestOther, car.progress);
  }
  return progress;
}

TEST(PlayerDriver, AScriptThatHoldsTheCarKeepsItOnTheGrid) {
  double lastAsked = -100.0;
  bool askedBeforeStart = false;
  const Progress p = Drive(scenes::ScriptedInput([&](double raceSeconds) {
    if (raceSeconds < 0.0) askedBeforeStart = true;
    lastAsked = raceSeconds;
    return scenes::DriveInput{0.0f, 0.0f, true};
  }));
  EXPECT_TRUE(askedBeforeStart);
  EXPECT_GT(lastAsked, 10.0);  // asked all through the race
  EXPECT_LT(p.player, 5.0f);
  EXPECT_GT(p.farthestOther, 100.0f);
}

TEST(PlayerDriver, AScriptThatDrivesOffMovesTheCar) {
  const Progress p = Drive(scenes::ScriptedInput([](double raceSeconds) {
    return scenes::DriveInput{0.0f, raceSeconds > 0.0 ? 0.6f : 0.0f, false};
  }));
  EXPECT_GT(p.player, 20.0f);
}

TEST(PlayerDriver, ThePlayersInputDrivesTheCarAndNothingElseDoes) {
  // With no input the car only gets pushed about on the grid: no autopilot drives it.
  const float idle = Drive(scenes::PlayerInput()).player;
  const float driven = Drive(scenes::PlayerInput(), /*feedThrottle=*/true).player;
  EXPECT_GT(driven, idle + 100.0f) << "idle " << idle;
}

TEST(PlayerDriver, TheAutopilotRacesTheCar) { EXPECT_GT(Drive(scenes::Autopilot()).player, 100.0f); }

}  // namespace
