// A car driven by a simple line-following controller completes a lap of each shipped track:
// the geometry is drivable, and positioning and timing agree with the route's length.

#include "HandlingFixture.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/WaypointCircuit.h"
#include "platform/kit/detail/LapClock.h"
#include "platform/kit/detail/ProgressTracker.h"
#include "platform/kit/detail/TrackPhysics.h"
#include "platform/physics/Plane.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

struct LapRun {
  bool completed = false;
  float lapTime = 0.0f;
  float progressAtLap = 0.0f;
  float distanceDriven = 0.0f;
  float routeLength = 0.0f;
  float worstOffset = 0.0f;
};

// The speed the way ahead allows, from the sharpest bend within the braking distance.
float SafeSpeed(const kit::WaypointCircuit& route, float from, float speed) {
  constexpr float kLateral = 6.0f;  // m/s² the controller asks of the tyres
  float safe = 45.0f;
  const float horizon = 20.0f + speed * speed / (2.0f * 6.0f);
  for (float d = 0.0f; d < horizon; d += 4.0f) {
    const auto a = route.GetRoutePoint(from + d), b = route.GetRoutePoint(from + d + 8.0f);
    const float turn = std::acos(std::clamp(glm::dot(a.direction, b.direction), -1.0f, 1.0f));
    if (turn < 1e-3f) continue;
    const float radius = 8.0f / turn;
    const float corner = std::sqrt(kLateral * radius);
    // Slow enough now to brake down to the corner speed by the time it is reached.
    safe = std::min(safe, std::sqrt(corner * corner + 2.0f * 6.0f * d));
  }
  return safe;
}

LapRun DriveOneLap(const char* scene) {
  LapRun run;
  const auto loaded = kit::LoadTrackFile(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, scene));
  EXPECT_TRUE(loaded.Track) << loaded.Error;
  if (!loaded.Track) return run;
  const kit::TrackData& track = *loaded.Track;

  kit::WaypointCircuit route(track.Waypoints);
  route.SetOrigin(route.CrossingDistance(track.FinishLine.From, track.FinishLine.To));
  run.routeLength = route.Length();

  physics::PhysicsWorld world;
  auto bodies = kit::detail::AddTrackToWorld(world, track, {8, 9, 10}, "ResetCarTrigger");
  kit::detail::CarDynamics car(handling::SportConfig(), CarBody{}, handling::DriftRegime());
  const auto& start = track.StartPositions[0];
  car.CreateBody(world, {.position = start.Position,
                         .angle = physics::BodyAngleFromYaw(start.Heading * physics::kDegToRad)}, 1);

  kit::detail::ProgressTracker tracker(&route, track.RouteTolerance);
  kit::detail::LapClock clock;
  tracker.Place(start.Position);

  const float maxSteer = handling::SportConfig().MaxSteerAngle;
  for (int step = 0; step < 15000 && !run.completed; ++step) {
    physics::Body body = car.Body();
    const float speed = car.CurrentSpeed();
    const float progress = tracker.Progress();
    const glm::vec3 aim = route.GetRoutePoint(progress + 6.0f + 0.5f * speed).position;
    const glm::vec2 to = glm::vec2(aim.x, aim.z) - body.Position();
    const float angle = std::atan2(glm::dot(to, body.Right()), glm::dot(to, body.Forward())) * physics::kRadToDeg;
    const float target = SafeSpeed(route, progress, speed);
    kit::CarInput input;
    input.Horizontal = std::clamp(angle / maxSteer, -1.0f, 1.0f);
    input.Vertical = speed < target ? 1.0f : (speed > target + 1.5f ? -1.0f : 0.2f);
    // Traction control: lift while the rear steps out, so the car does not power-slide.
    const float slip = std::abs(car.VelocityAngle());
    if (speed > 3.0f && slip > 5.0f && input.Vertical > 0.0f) input.Vertical = slip > 10.0f ? 0.0f : 0.3f;
    car.SetInput(input);
    car.Step(handling::kDt);
    world.Step(handling::kDt);

    run.distanceDriven += car.CurrentSpeed() * handling::kDt;
    tracker.Step(car.Body().Position());
    run.worstOffset = std::max(run.worstOffset, route.Project(car.Body().Position()).offset);
    clock.Step(handling::kDt);
    if (tracker.CompletedLaps() >= 1) {
      clock.LapCompleted();
      run.completed = true;
      run.lapTime = clock.LapTimes().front();
      run.progressAtLap = tracker.Progress();
    }
  }
  return run;
}

class TrackLap : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackLap, ALineFollowingCarCompletesALap) {
  const LapRun run = DriveOneLap(GetParam());
  ASSERT_TRUE(run.completed) << GetParam();
  RecordProperty("LapTime", std::to_string(run.lapTime));
  // The lap is counted as the line is crossed: the progress is one route length then.
  EXPECT_GE(run.progressAtLap, run.routeLength);
  EXPECT_LT(run.progressAtLap, run.routeLength + 1.5f);
  // From the grid a lap is the route plus the few metres to the line; the car's path is a
  // little shorter or longer than the centre line.
  EXPECT_NEAR(run.distanceDriven, run.routeLength, run.routeLength * 0.06f);
  // Lap time and length agree through an average speed a car of this kind can drive.
  const float average = run.routeLength / run.lapTime;
  EXPECT_GT(average, 12.0f) << GetParam() << " lap " << run.lapTime << " s";
  EXPECT_LT(average, 45.0f) << GetParam();
  // The controller keeps the car on the road between the walls.
  EXPECT_LT(run.worstOffset, 9.0f) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Shipped, TrackLap, ::testing::Values("CoastlineCircuit", "HairpinValley", "DriftPark"));

}  // namespace
