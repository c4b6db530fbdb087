/*
 * Drives the car model round a flat, walled track and compares what it measures with figures
 * predicted from the tuning or with plausible ranges. A test builds its own FlatTrack, so no state
 * passes from one to the next. The control passed to Drive runs before the physics step, so what
 * it samples is the state the previous step left. The wall tests shrink the track to 60 m either
 * side of the centre and collect contacts through a receiver.
 */
#include "HandlingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace handling;
using kit::CarInput;

TEST(Handling, FullThrottleReachesThePredictedTopSpeed) {
  FlatTrack track;
  const float predicted = PredictTopSpeed(SportConfig(), CarBody{});
  float best = 0.0f;
  track.Drive(60.0f, [&] {
    best = std::max(best, track.car.CurrentSpeed());
    return CarInput{0.0f, 1.0f, false};
  });
  std::printf("top speed %.1f km/h, predicted %.1f km/h, gear %d, rpm %.0f\n", static_cast<double>(best) * 3.6,
              static_cast<double>(predicted) * 3.6, track.car.Gear(), static_cast<double>(track.car.EngineRPM()));
  // The prediction comes from a static force balance, so the simulated car gets 10 % of room
  // either way.
  EXPECT_NEAR(best, predicted, 0.1f * predicted);
  // SportConfig has five ratios, so 5 is the last gear.
  EXPECT_EQ(track.car.Gear(), 5);
}

TEST(Handling, FullBrakeFrom100StopsInAPlausibleDistance) {
  FlatTrack track;
  track.Drive(0.2f, [] { return CarInput{}; });
  track.Launch(100.0f / 3.6f);
  const glm::vec2 start = track.Body().Position();
  // The count is bounded at 1000 steps (20 s), so a car that fails to stop ends the loop and fails
  // on distance instead of hanging.
  int steps = 0;
  while (track.car.ForwardSpeed() > 0.05f && steps++ < 1000) track.Step({0.0f, -1.0f, false});
  const float distance = glm::distance(start, track.Body().Position());
  std::printf("braking distance from 100 km/h: %.1f m in %.2f s\n", static_cast<double>(distance),
              steps * static_cast<double>(kDt));
  // With d = v² / 2a from 27.8 m/s, 35 m means a mean deceleration of about 11 m/s² and 60 m about
  // 6.4 m/s².
  EXPECT_GT(distance, 35.0f);
  EXPECT_LT(distance, 60.0f);
  EXPECT_LT(std::abs(track.Body().Position().x - start.x), 1.0f);  // straight
}

TEST(Handling, HandBrakeTurnStartsADriftThatCounterSteerAndThrottleHold) {
  FlatTrack track;
  const DriftRun run = HandBrakeDrift(track);
  std::printf("drift peak %.1f, held above 20 for %.2f s, %.0f km/h at the end\n", static_cast<double>(run.peak),
              static_cast<double>(run.longestHeld), static_cast<double>(run.endSpeedKmh));
  EXPECT_GT(run.peak, 20.0f);
  // The held time restarts at zero whenever the drift falls to 20° or less, so this asks for about
  // 100 unbroken steps.
  EXPECT_GE(run.longestHeld, 2.0f);
  EXPECT_LT(run.peak, 80.0f) << "held, not spun";
  EXPECT_GT(run.endSpeedKmh, 20.0f) << "the throttle keeps the car going";
  EXPECT_TRUE(track.car.Wheels()[2].Sliding);  // the rears slide...
  EXPECT_LT(run.mostCounterSteer, -5.0f);       // ...while the fronts steer against the slide
}

}  // namespace

namespace {

// Keeps contacts in order of arrival, so list[0] is the first impact. The world is given its
// address, so it must live as long as the track is stepped.
struct Hits final : physics::ContactReceiver {
  std::vector<physics::Collision> list;
  void OnCollisionEnter(const physics::Collision& c) override { list.push_back(c); }
};

// The square is convex, so four corners inside mean the whole body is inside. The size comes from
// a default CarBody and fits only tracks built with one.
bool Inside(const FlatTrack& t, float half) {
  const physics::Body b = t.Body();
  const CarBody body;
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) {
      const glm::vec2 p = b.WorldPoint({sx * body.Width, sy * body.Length});
      if (std::abs(p.x) > half || std::abs(p.y) > half) return false;
    }
  return true;
}

class IntoTheWall : public ::testing::TestWithParam<float> {};

TEST_P(IntoTheWall, TopSpeedNeverLeavesThroughTheBorder) {
  const float half = 60.0f;
  FlatTrack track(SportConfig(), CarBody{}, DriftRegime(), half);
  Hits hits;
  track.world.SetReceiver(track.Body(), &hits);
  physics::Body b = track.Body();
  // Turn first, launch second: Launch takes its direction from the body's current heading.
  b.SetTransform({0.0f, 0.0f}, GetParam() * physics::kDegToRad);
  // At 65 m/s the car covers 1.3 m per step, far more than the 0.05 m allowed past the border
  // below.
  track.Launch(65.0f);
  bool inside = true;
  track.Drive(4.0f, [&] {
    inside = inside && Inside(track, half + 0.05f);
    return CarInput{0.3f, 1.0f, false};
  });
  EXPECT_TRUE(inside);
  ASSERT_FALSE(hits.list.empty());
  // The first impact is at close to the launch speed, less the wall's angle.
  EXPECT_GT(glm::length(hits.list[0].relativeVelocity), 5.0f);
  EXPECT_LT(glm::length(hits.list[0].relativeVelocity), 70.0f);
}

// Degrees of heading from the centre: 0 meets a wall square on, 80 at a slant, and 135 points at a
// corner where two walls meet.
INSTANTIATE_TEST_SUITE_P(Angles, IntoTheWall, ::testing::Values(0.0f, 30.0f, 80.0f, 135.0f));

TEST(Handling, HeadOnImpactReportsTheClosingSpeed) {
  const float half = 60.0f;
  FlatTrack track(SportConfig(), CarBody{}, DriftRegime(), half);
  Hits hits;
  track.world.SetReceiver(track.Body(), &hits);
  track.Body().SetTransform({0.0f, 0.0f}, 0.0f);
  track.Launch(30.0f);
  float before = 0.0f;
  track.Drive(3.0f, [&] {
    // Frozen at the first contact, this holds the speed at the start of the step that hit, before
    // the impact changed it.
    if (hits.list.empty()) before = track.car.CurrentSpeed();
    return CarInput{};
  });
  ASSERT_FALSE(hits.list.empty());
  // The wall is static, so the relative velocity is the car's own.
  EXPECT_NEAR(glm::length(hits.list[0].relativeVelocity), before, 0.5f);
  EXPECT_GT(before, 25.0f);
  EXPECT_EQ(hits.list[0].other.layer, 8);
}

}  // namespace
