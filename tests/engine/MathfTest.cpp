/*
 * Pins down edge cases of the float helpers: crossed or equal bounds, angles across the 0/360
 * seam, overshoot and negative input.
 */
#include <gtest/gtest.h>

#include "platform/engine/Mathf.h"

namespace {

namespace M = engine::Mathf;

TEST(Mathf, ClampWithCrossedBoundsTakesTheUpperOne) {
  EXPECT_EQ(M::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(M::Clamp(0.5f, 2.0f, 1.0f), 1.0f);  // lower > upper: min(max()) gives the upper
  EXPECT_EQ(M::InverseLerp(3.0f, 3.0f, 9.0f), 0.0f);
}

TEST(Mathf, AnglesWrapTheShortWay) {
  struct Case {
    float from, to, delta;
  };
  // 720 is two full turns, so it counts as 0 and the way to 90 is 90. An exact half turn comes out
  // positive.
  for (const Case& c : {Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180}, Case{720, 90, 90}})
    EXPECT_NEAR(M::DeltaAngle(c.from, c.to), c.delta, 1e-4f) << c.from << "->" << c.to;
  EXPECT_NEAR(M::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
  // Half of the 20 degree way added to 350 gives 360; the result is not wrapped to 0.
  EXPECT_NEAR(M::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
  EXPECT_EQ(M::MoveTowards(0.0f, 1.0f, 5.0f), 1.0f);
  EXPECT_NEAR(M::Repeat(-1.0f, 3.0f), 2.0f, 1e-6f);
}

}  // namespace
