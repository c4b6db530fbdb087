/*
 * Samples the offsets of a camera shaker at chosen times to check fading, wobble rate, summing and
 * the handling of bad parameters. Most tests pass explicit times to ShakeOnceAt and At, so no
 * frames need to run; the clock test goes through ShakeOnce and Current instead. The shared shaker
 * belongs to the current game context, and tests that need a clean one build their own.
 */
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "EngineFixture.h"
#include "platform/engine/CameraShaker.h"

#include <cmath>

namespace {

using enginetest::EngineTest;

class CameraShakerTest : public EngineTest {
 protected:
  // Looked up after the base fixture has made its context current, because Instance depends on the
  // current context.
  engine::CameraShaker& shaker = engine::CameraShaker::Instance();

  // The largest offset seen over [from, to).
  float Peak(double from, double to) {
    float peak = 0.0f;
    for (double t = from; t < to; t += 0.005) peak = std::max(peak, glm::length(shaker.At(t).position));
    return peak;
  }
};

TEST_F(CameraShakerTest, OneSharedShakerPerGame) {
  EXPECT_EQ(&engine::CameraShaker::Instance(), &shaker);
  engine::GameContext other;
  engine::ContextScope otherScope(other);
  EXPECT_NE(&engine::CameraShaker::Instance(), &shaker);
}

TEST_F(CameraShakerTest, FadesInThenOutAndEnds) {
  shaker.ShakeOnceAt(10.0, 4.0f, 4.0f, 1.0f, 1.0f);
  EXPECT_EQ(glm::length(shaker.At(9.9).position), 0.0f);  // not begun
  // The shake fades in from 10 to 11 and out from 11 to 12. The windows cover its first quarter
  // second, half a second around the peak at 11, and its last quarter second.
  const float rising = Peak(10.0, 10.25);
  const float full = Peak(10.75, 1.25 + 10.0);
  const float falling = Peak(11.75, 12.0);
  EXPECT_GT(full, 0.0f);
  EXPECT_LT(rising, full);
  EXPECT_LT(falling, full);
  // Strength never exceeds magnitude x influence on any axis.
  EXPECT_LE(full, 4.0f * 0.15f * std::sqrt(3.0f) + 1e-4f);
  // The end is exclusive: at 12.0 the shake no longer counts.
  EXPECT_EQ(shaker.ActiveShakes(11.99), 1u);
  EXPECT_EQ(shaker.ActiveShakes(12.0), 0u);
  EXPECT_EQ(glm::length(shaker.At(12.5).rotation), 0.0f);
}

TEST_F(CameraShakerTest, RoughnessSetsTheWobbleRate) {
  // Count how often the x offset changes direction over the full-strength second.
  auto turns = [&](float roughness) {
    engine::CameraShaker fresh;
    fresh.ShakeOnceAt(0.0, 1.0f, roughness, 0.0f, 100.0f);
    int count = 0;
    float prev = fresh.At(0.0).position.x, prevDelta = 0.0f;
    for (double t = 0.001; t < 2.0; t += 0.001) {
      const float x = fresh.At(t).position.x, delta = x - prev;
      // A negative product means two successive steps went opposite ways. The first step cannot
      // count, since prevDelta starts at 0.
      if (delta * prevDelta < 0.0f) ++count;
      prev = x;
      prevDelta = delta;
    }
    return count;
  };
  EXPECT_EQ(turns(0.0f), 0);  // no roughness: the offset only fades, never wobbles
  EXPECT_GT(turns(20.0f), turns(2.0f));
}

TEST_F(CameraShakerTest, SameShakesGiveSameOffsetsAndShakesAddUp) {
  engine::CameraShaker a, b;
  a.ShakeOnceAt(0.0, 2.0f, 5.0f, 0.5f, 0.5f);
  b.ShakeOnceAt(0.0, 2.0f, 5.0f, 0.5f, 0.5f);
  EXPECT_EQ(a.At(0.4).position, b.At(0.4).position);
  const glm::vec3 one = a.At(0.4).position;
  a.ShakeOnceAt(0.0, 2.0f, 5.0f, 0.5f, 0.5f);
  EXPECT_EQ(a.ActiveShakes(0.4), 2u);
  EXPECT_NE(a.At(0.4).position, one);
}

TEST_F(CameraShakerTest, FollowsTheGameClockAndHoldsStillInPause) {
  shaker.ShakeOnce(4.0f, 4.0f, 0.5f, 2.0f);
  // 30 frames of 0.02 s make 0.6 s, past the 0.5 s fade in and well before the shake ends.
  Frames(30);
  const glm::vec3 before = shaker.Current().position;
  EXPECT_GT(glm::length(before), 0.0f);
  engine::Time::SetTimeScale(0.0f);
  Frames(10);
  EXPECT_EQ(shaker.Current().position, before);
}

TEST_F(CameraShakerTest, BadParametersAreLoggedAndTakenAsZero) {
  engine::LogCapture log;
  shaker.ShakeOnceAt(0.0, -1.0f, 4.0f, 1.0f, 1.0f);
  shaker.ShakeOnceAt(0.0, 2.0f, NAN, 0.0f, 0.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  // Neither call leaves a live shake: the first has no magnitude, the second has no length.
  EXPECT_EQ(shaker.ActiveShakes(0.0), 0u);
  shaker.ShakeOnceAt(0.0, 2.0f, -3.0f, -1.0f, 1.0f);  // roughness and fade in become 0
  EXPECT_EQ(shaker.ActiveShakes(0.5), 1u);
  EXPECT_GT(glm::length(shaker.At(0.0).position), 0.0f);  // no fade in: full at once
}

}  // namespace
