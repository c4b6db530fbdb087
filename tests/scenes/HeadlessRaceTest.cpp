// A race nobody sees or hears (RaceOptions::presented off, as the headless commands run it)
// goes without the cars' tilt, sounds, shadows, smoke and trails, and still comes out exactly as
// the same race shown in a window would: the same standings, times and drift points.

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Drawing.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/kit/CarController.h"
#include "platform/kit/data/PlayerProfile.h"
#include "presentation/BodyTilt.h"
#include "presentation/CarSoundController.h"
#include "race/GameController.h"
#include "scenes/CarEffectsSetup.h"
#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Seen {
  scenes::RaceSnapshot result;
  bool drawn = true;
  int dressedCars = 0;  // cars with a tilt, an engine sound or a shadow
  int cars = 0;
  int smoke = 0;        // particles alive, summed over the race's frames
};

Seen RunRace(const std::string& track, bool presented) {
  scenes::RaceOptions options;
  options.contentDir = COUNTERSTEER_CONTENT_DIR;
  options.track = track;
  options.seed = 42;
  options.presented = presented;
  scenes::RaceSession session(options);
  {
    engine::ContextScope scope(session.Context());
    kit::PlayerProfile::SetCompleted("DriftPark");
  }
  Seen seen;
  EXPECT_TRUE(session.Prepare()) << session.Error();
  session.Begin();
  engine::ContextScope scope(session.Context());
  engine::World& world = session.Context().Get<engine::World>();
  int frame = 0;
  while (session.Step()) {
    if (++frame % 50 != 0) continue;
    for (engine::ParticleSystem* system : world.FindObjectsOfType<engine::ParticleSystem>())
      seen.smoke += static_cast<int>(system->particles().size());
  }
  EXPECT_EQ(session.Error(), "");
  seen.drawn = engine::Drawing::Here();
  for (kit::CarController* car : race::GameController::AllCars()) {
    ++seen.cars;
    if (car->GetComponent<presentation::BodyTilt>() || car->GetComponent<presentation::CarSoundController>() ||
        car->transform().Find(scenes::RaceCarDresser::kShadowName))
      ++seen.dressedCars;
  }
  seen.result = session.Snapshot();
  return seen;
}

class HeadlessRace : public ::testing::TestWithParam<const char*> {};

TEST_P(HeadlessRace, GoesWithoutEffectsAndEndsAsTheShownRaceDoes) {
  const Seen shown = RunRace(GetParam(), true);
  const Seen headless = RunRace(GetParam(), false);

  EXPECT_TRUE(shown.drawn);
  EXPECT_FALSE(headless.drawn);
  ASSERT_GE(shown.cars, 2);
  EXPECT_EQ(shown.dressedCars, shown.cars);
  EXPECT_GT(shown.smoke, 0) << "the shown race's cars smoke somewhere";
  EXPECT_EQ(headless.cars, shown.cars);
  EXPECT_EQ(headless.dressedCars, 0);
  EXPECT_EQ(headless.smoke, 0);

  ASSERT_EQ(headless.result.cars.size(), shown.result.cars.size());
  EXPECT_EQ(headless.result.raceSeconds, shown.result.raceSeconds);
  for (std::size_t i = 0; i < shown.result.cars.size(); ++i) {
    const scenes::CarStanding& a = shown.result.cars[i];
    const scenes::CarStanding& b = headless.result.cars[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(b.player, a.player);
    if (!a.player) {
      EXPECT_EQ(b.name, a.name);  // a fresh profile draws the player a new nickname
    }
    EXPECT_EQ(b.place, a.place);
    EXPECT_EQ(b.finished, a.finished);
    EXPECT_EQ(b.lapTimes, a.lapTimes);
    EXPECT_EQ(b.totalTime, a.totalTime);
    EXPECT_EQ(b.progress, a.progress);
    EXPECT_EQ(b.driftPoints, a.driftPoints);
    EXPECT_EQ(b.resets, a.resets);
  }
}

// One track of each regime.
INSTANTIATE_TEST_SUITE_P(Tracks, HeadlessRace, ::testing::Values("Coastline", "DriftPark"));

}  // namespace
