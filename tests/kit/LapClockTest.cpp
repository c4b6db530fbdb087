/*
 * Feeds a lap clock fixed 0.02 s steps and checks its laps, best time and total up to and past the
 * finish.
 */
#include "platform/kit/detail/LapClock.h"

#include <gtest/gtest.h>

namespace {

TEST(LapClock, TimesLapsKeepsTheBestAndStopsAtTheFinish) {
  kit::detail::LapClock clock;
  EXPECT_EQ(clock.BestLapTime(), 0.0f);  // no record
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) clock.Step(0.02f);
  };
  run(3000);  // 60 s
  clock.LapCompleted();
  run(2750);  // 55 s
  clock.LapCompleted();
  run(2900);  // 58 s
  clock.LapCompleted();
  clock.Finish();
  run(500);
  clock.LapCompleted();  // after the finish nothing counts
  ASSERT_EQ(clock.LapTimes().size(), 3u);
  EXPECT_NEAR(clock.BestLapTime(), 55.0f, 1e-2f);
  // 60 + 55 + 58 = 173; the tolerance absorbs rounding from summing thousands of float steps.
  EXPECT_NEAR(clock.TotalRaceTime(), 173.0f, 1e-2f);
  EXPECT_EQ(clock.CurrentLapTime(), 0.0f);
  clock.SetRaceTime(172.5f);
  EXPECT_EQ(clock.TotalRaceTime(), 172.5f);
}

}  // namespace
