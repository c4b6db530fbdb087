// The race report over whole races on every shipped track (both regimes): the standings come
// out in the race's rating, each car's best lap is its fastest lap, the times add up, and the
// drift regime ranks by drift points.

#include "platform/engine/GameContext.h"
#include "platform/kit/data/PlayerProfile.h"
#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct RaceCase {
  const char* track;
  bool drift;
  std::uint64_t seed;
};

class RaceReport : public ::testing::TestWithParam<RaceCase> {};

// One whole race with a fresh profile that has the locked tracks open.
scenes::RaceSnapshot RunRace(const RaceCase& c) {
  scenes::RaceOptions options;
  options.contentDir = COUNTERSTEER_CONTENT_DIR;
  options.track = c.track;
  options.seed = c.seed;
  scenes::RaceSession session(options);
  {
    engine::ContextScope scope(session.Context());
    kit::PlayerProfile::SetBought("HairpinValley");
    kit::PlayerProfile::SetCompleted("DriftPark");
  }
  EXPECT_TRUE(session.Prepare()) << session.Error();
  session.Begin();
  while (session.Step()) {
  }
  EXPECT_EQ(session.Error(), "");
  return session.Snapshot();
}

TEST_P(RaceReport, StandingsFollowTheRatingAndBestLapsAreTheFastest) {
  const RaceCase& c = GetParam();
  const scenes::RaceSnapshot snap = RunRace(c);
  ASSERT_GE(snap.cars.size(), 2u);
  EXPECT_EQ(snap.drift, c.drift);

  int players = 0;
  for (std::size_t i = 0; i < snap.cars.size(); ++i) {
    const scenes::CarStanding& car = snap.cars[i];
    SCOPED_TRACE(car.name);
    EXPECT_EQ(car.place, static_cast<int>(i) + 1);
    players += car.player ? 1 : 0;

    // Every car finished every lap; the laps add up to the race time.
    EXPECT_TRUE(car.finished);
    EXPECT_EQ(car.lapsCompleted, snap.lapsCount);
    ASSERT_EQ(car.lapTimes.size(), static_cast<std::size_t>(snap.lapsCount));
    const float sum = std::accumulate(car.lapTimes.begin(), car.lapTimes.end(), 0.0f);
    EXPECT_NEAR(sum, car.totalTime, 0.021f);

    // The best lap is the fastest one, not any other.
    const float fastest = *std::min_element(car.lapTimes.begin(), car.lapTimes.end());
    EXPECT_FLOAT_EQ(car.bestLap, fastest);
  }
  EXPECT_EQ(players, 1);

  // At least one car's laps differ, so a best lap taken as another lap shows.
  const bool lapsDiffer = std::any_of(snap.cars.begin(), snap.cars.end(), [](const scenes::CarStanding& car) {
    const auto [slow, fast] = std::minmax_element(car.lapTimes.begin(), car.lapTimes.end());
    return *fast - *slow > 0.5f;
  });
  EXPECT_TRUE(lapsDiffer);

  // Place order: by drift points in the drift regime, else in the order the cars finished.
  for (std::size_t i = 1; i < snap.cars.size(); ++i) {
    const scenes::CarStanding& ahead = snap.cars[i - 1];
    const scenes::CarStanding& behind = snap.cars[i];
    if (c.drift) {
      EXPECT_GE(ahead.driftPoints, behind.driftPoints) << ahead.name << " ahead of " << behind.name;
    } else {
      EXPECT_LE(ahead.totalTime, behind.totalTime) << ahead.name << " ahead of " << behind.name;
      EXPECT_EQ(behind.driftPoints, 0.0f);
    }
  }
  if (c.drift) {
    EXPECT_GT(snap.cars.front().driftPoints, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedTracks, RaceReport,
                         ::testing::Values(RaceCase{"Coastline", false, 7}, RaceCase{"HairpinValley", false, 42},
                                           RaceCase{"DriftPark", true, 7}, RaceCase{"HairpinDrift", true, 1234}),
                         [](const ::testing::TestParamInfo<RaceCase>& param) { return std::string(param.param.track); });

}  // namespace
