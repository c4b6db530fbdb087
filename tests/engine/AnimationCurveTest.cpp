/*
 * Checks that a smooth curve passes through its keys, holds the end values beyond them, and reads
 * zero when it has no keys.
 */
#include "platform/engine/AnimationCurve.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimationCurve, PassesThroughKeysAndHoldsEnds) {
  auto curve = engine::AnimationCurve::Smooth({{1000, 0.5f}, {4000, 1.0f}, {7000, 0.7f}});
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 0.5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1000), 0.5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(4000), 1.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(9000), 0.7f);
  const float mid = curve.Evaluate(2500);
  EXPECT_GT(mid, 0.5f);
  // A slight overshoot past 1.0 is tolerated.
  EXPECT_LT(mid, 1.05f);
}

TEST(AnimationCurve, EmptyCurveIsZero) { EXPECT_EQ(engine::AnimationCurve().Evaluate(3), 0.0f); }

}  // namespace
