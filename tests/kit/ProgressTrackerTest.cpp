#include "platform/kit/detail/ProgressTracker.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace {

using kit::WaypointCircuit;
using kit::detail::ProgressTracker;

// A stadium: straight A up x = 0 (z 0..200), a half circle to x = 80, straight B down x = 80,
// a half circle back. The finish line is at (0, 100), the middle of straight A.
std::vector<glm::vec2> Stadium() {
  std::vector<glm::vec2> w;
  for (float z = 100; z < 200; z += 25) w.emplace_back(0, z);
  for (int i = 0; i <= 8; ++i) {
    const float a = std::numbers::pi_v<float> * float(i) / 8.0f;
    w.emplace_back(40 - 40 * std::cos(a), 200 + 40 * std::sin(a));
  }
  for (float z = 175; z > 0; z -= 25) w.emplace_back(80, z);
  for (int i = 0; i <= 8; ++i) {
    const float a = std::numbers::pi_v<float> * float(i) / 8.0f;
    w.emplace_back(40 + 40 * std::cos(a), -40 * std::sin(a));
  }
  for (float z = 25; z < 100; z += 25) w.emplace_back(0, z);
  return w;
}

class ProgressTrackerTest : public ::testing::Test {
 protected:
  WaypointCircuit circuit{Stadium()};
  ProgressTracker tracker{&circuit, 10.0f};
  glm::vec2 car{0.0f};

  // Drives along the route from the car's progress by `metres` (negative: backwards).
  void DriveRoute(float metres, float lateral = 0.0f) {
    const float step = 0.5f * (metres < 0 ? -1.0f : 1.0f);
    const float start = tracker.Progress();
    for (float d = 0.0f; std::abs(d) < std::abs(metres); d += step) {
      const auto p = circuit.GetRoutePoint(start + d + step);
      const glm::vec2 right(p.direction.z, -p.direction.x);
      car = glm::vec2(p.position.x, p.position.z) + right * lateral;
      tracker.Step(car);
    }
  }
  // Drives in a straight line to `to`, half a metre per step; returns the metres driven.
  float DriveTo(glm::vec2 to) {
    const float total = glm::length(to - car);
    const glm::vec2 from = car;
    for (float d = 0.5f; d <= total; d += 0.5f) {
      car = from + (to - from) * (d / total);
      tracker.Step(car);
    }
    return total;
  }
};

TEST_F(ProgressTrackerTest, GridBehindTheLineStartsBelowZeroAndLapsCountAtTheLine) {
  car = {-3.0f, 90.0f};
  tracker.Place(car);
  EXPECT_NEAR(tracker.Progress(), -10.0f, 0.5f);
  const float length = circuit.Length();
  DriveRoute(length + 9.0f);  // just short of the line after one lap
  EXPECT_EQ(tracker.CompletedLaps(), 0);
  DriveRoute(2.0f);
  EXPECT_EQ(tracker.CompletedLaps(), 1);
  DriveRoute(2.0f * length);
  EXPECT_EQ(tracker.CompletedLaps(), 3);
  EXPECT_NEAR(tracker.Progress(), 3.0f * length + 1.0f, 1.0f);
}

TEST_F(ProgressTrackerTest, DrivingBackwardsOverTheLineNeverGainsALap) {
  car = {0.0f, 95.0f};
  tracker.Place(car);
  DriveRoute(30.0f);
  const float ahead = tracker.Progress();
  DriveRoute(-60.0f);  // back over the line
  EXPECT_LT(tracker.Progress(), ahead - 55.0f);
  EXPECT_LT(tracker.Progress(), 0.0f);
  DriveRoute(40.0f);  // forward over it again
  EXPECT_EQ(tracker.CompletedLaps(), 0);
  for (int i = 0; i < 3; ++i) {  // shuffling back and forth over the line
    DriveRoute(-20.0f);
    DriveRoute(20.0f);
  }
  EXPECT_EQ(tracker.CompletedLaps(), 0);
  EXPECT_NEAR(tracker.Progress(), 5.0f, 1.5f);
}

TEST_F(ProgressTrackerTest, CuttingAcrossTheInfieldGainsNoMoreThanTheDistanceDriven) {
  car = {0.0f, 50.0f};
  tracker.Place(car);
  const float before = tracker.Progress();  // about -50
  const float driven = DriveTo({80.0f, 50.0f});  // straight across to straight B
  // Straight B at z = 50 is some 310 m of route ahead; the cut drove 80 m.
  EXPECT_LE(tracker.Progress(), before + driven + 4.5f);
  // Finishing the lap from there takes the missed route too: no lap before the cut is repaid.
  DriveRoute(200.0f);
  EXPECT_EQ(tracker.CompletedLaps(), 0);
  EXPECT_LT(tracker.Progress(), circuit.Length() * 0.9f);
}

TEST_F(ProgressTrackerTest, RunOffAndBackOnAreTakenAsTheyAre) {
  car = {0.0f, 100.0f};
  tracker.Place(car);
  DriveRoute(50.0f, 6.0f);    // wide but within the tolerance
  EXPECT_NEAR(tracker.Progress(), 50.0f, 1.0f);
  EXPECT_TRUE(tracker.OnRoute());
  DriveTo({-14.0f, 160.0f});  // out into the run-off beside the straight
  EXPECT_FALSE(tracker.OnRoute());
  DriveTo({0.0f, 175.0f});    // and back on a little further along
  EXPECT_TRUE(tracker.OnRoute());
  EXPECT_NEAR(tracker.Progress(), 75.0f, 1.0f);
}

TEST_F(ProgressTrackerTest, ResetPutsTheCarBackOnTheRouteWithoutGain) {
  car = {0.0f, 100.0f};
  tracker.Place(car);
  DriveRoute(120.0f, 8.0f);
  const float before = tracker.Progress();
  const auto reset = tracker.ResetPoint();
  EXPECT_NEAR(circuit.Project({reset.position.x, reset.position.z}).offset, 0.0f, 0.05f);
  tracker.Teleported({reset.position.x, reset.position.z});
  EXPECT_LE(tracker.Progress(), before + 1e-3f);
  EXPECT_NEAR(tracker.Progress(), before, 0.5f);

  // A reset after a cut goes back to where the progress is, behind the car.
  DriveTo({40.0f, 120.0f});
  const float afterCut = tracker.Progress();
  const auto back = tracker.ResetPoint();
  tracker.Teleported({back.position.x, back.position.z});
  EXPECT_LE(tracker.Progress(), afterCut + 1e-3f);
  EXPECT_TRUE(tracker.OnRoute());
}

}  // namespace
