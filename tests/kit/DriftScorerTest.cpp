/*
 * Checks how slides turn into points by feeding a scorer fixed time steps of constant slip angle
 * and speed. Points build up while the car slides and are banked only once it has run straight for
 * about a second, so the tests follow a slide with a straight stretch before reading the total.
 * Each test builds its own scorers, since the total and the running drift persist between calls.
 */
#include "platform/kit/detail/DriftScorer.h"

#include <gtest/gtest.h>

namespace {

using kit::detail::DriftScorer;

constexpr float kDt = 0.02f;

// Runs `seconds` of steps at one slip angle (degrees) and speed (m/s); returns the points banked.
float Slide(DriftScorer& scorer, float seconds, float angle, float speed) {
  float banked = 0.0f;
  // Adding a half rounds to the nearest step; a quotient that lands just under 45 would otherwise
  // be cut to 44.
  const int steps = static_cast<int>(seconds / kDt + 0.5f);
  for (int i = 0; i < steps; ++i) banked += scorer.Step(kDt, angle, speed);
  return banked;
}

TEST(DriftScorer, ACleanSlideIsBankedAfterItEnds) {
  DriftScorer scorer;  // the regime's defaults
  Slide(scorer, 2.5f, 30.0f, 20.0f);
  EXPECT_TRUE(scorer.Drifting());
  EXPECT_EQ(scorer.TotalScore(), 0.0f);  // nothing banked while sliding
  // 100 points per metre x 50 m x (30 / 90)
  EXPECT_NEAR(scorer.CurrentDriftScore(), 1666.7f, 2.0f);
  EXPECT_EQ(Slide(scorer, 0.9f, 0.0f, 20.0f), 0.0f);  // straightening: not yet over
  // Together with the 0.9 s above this makes 1.1 s of straight running, so the drift has to end
  // between those two times.
  const float banked = Slide(scorer, 0.2f, 0.0f, 20.0f);
  EXPECT_NEAR(banked, 1666.7f, 2.0f);
  EXPECT_NEAR(scorer.TotalScore(), 1666.7f, 2.0f);
  EXPECT_FALSE(scorer.Sliding());
}

TEST(DriftScorer, MoreAngleMoreSpeedAndLongerSlidesScoreMore) {
  // Each case raises one factor over the case before: angle, then speed, then duration twice. A
  // failure therefore points at the factor that stopped paying.
  struct Case {
    float seconds, angle, speed;
  } cases[] = {{2, 20, 15}, {2, 40, 15}, {2, 40, 25}, {4, 40, 25}, {8, 40, 25}};
  float last = 0.0f;
  for (const auto& c : cases) {
    DriftScorer scorer;
    Slide(scorer, c.seconds, c.angle, c.speed);
    const float points = Slide(scorer, 1.5f, 0.0f, 20.0f);
    EXPECT_GT(points, last) << c.seconds << " s at " << c.angle << " deg, " << c.speed << " m/s";
    last = points;
  }
  DriftScorer longOne;
  Slide(longOne, 8.0f, 40.0f, 25.0f);  // 8900 raw points: four steps of 2000
  // The multiplier starts at 1 and gains one per full 2000 raw points: 8900 holds four, giving 5.
  EXPECT_EQ(longOne.Multiplier(), 5);
}

TEST(DriftScorer, ShortSlidesSlowSlidesAndTinyAnglesEarnNothing) {
  struct Case {
    // Each case breaks one condition, in order duration, speed and angle, while its other two
    // values are ones that could score.
    float seconds, angle, speed;
  } cases[] = {{0.5f, 35, 20}, {3, 35, 4}, {3, 5, 20}};
  for (const auto& c : cases) {
    DriftScorer scorer;
    Slide(scorer, c.seconds, c.angle, c.speed);
    Slide(scorer, 2.0f, 0.0f, 20.0f);
    EXPECT_EQ(scorer.TotalScore(), 0.0f) << c.seconds << " " << c.angle << " " << c.speed;
  }
}

TEST(DriftScorer, ACrashOrASpinLosesTheRunningDriftButKeepsTheBank) {
  DriftScorer scorer;
  Slide(scorer, 2.0f, 30.0f, 20.0f);
  Slide(scorer, 1.5f, 0.0f, 20.0f);
  const float banked = scorer.TotalScore();
  ASSERT_GT(banked, 0.0f);

  Slide(scorer, 3.0f, 30.0f, 20.0f);
  // The straight run that follows would have banked this slide, so an unchanged total shows the
  // running points were dropped.
  scorer.Lose();  // hit a wall
  Slide(scorer, 1.5f, 0.0f, 20.0f);
  EXPECT_EQ(scorer.TotalScore(), banked);

  Slide(scorer, 3.0f, 30.0f, 20.0f);
  // Five steps at 120 degrees are enough to lose the drift.
  Slide(scorer, 0.1f, 120.0f, 15.0f);  // spun round
  Slide(scorer, 1.5f, 0.0f, 20.0f);
  EXPECT_EQ(scorer.TotalScore(), banked);
}

TEST(DriftScorer, BriefStraighteningLinksSlidesIntoOneDrift) {
  DriftScorer linked;
  Slide(linked, 3.0f, 40.0f, 25.0f);
  // Half a second is shorter than the wait that ends a drift, so the next slide continues the same
  // one.
  Slide(linked, 0.5f, 0.0f, 25.0f);
  Slide(linked, 3.0f, 40.0f, 25.0f);
  const float one = Slide(linked, 1.5f, 0.0f, 25.0f);

  DriftScorer apart;
  Slide(apart, 3.0f, 40.0f, 25.0f);
  const float first = Slide(apart, 1.5f, 0.0f, 25.0f);
  Slide(apart, 3.0f, 40.0f, 25.0f);
  const float second = Slide(apart, 1.5f, 0.0f, 25.0f);
  // Each slide is worth about 3333 raw points, one full step of 2000. Linked they reach about
  // 6667, three full steps, so the same sliding earns a higher multiplier.
  EXPECT_GT(one, first + second);  // the linked drift grew its multiplier
}

}  // namespace
