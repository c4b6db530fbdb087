/*
 * Checks the closed route that is made from waypoints in the ground plane, where a waypoint's y
 * becomes the world's z. Circles serve where the right length, tangent or projection is known from
 * geometry, and a square where the route has to leave the straight edges between its corners. Each
 * test builds its own circuit, so none depends on another. Distances are measured along the route
 * from its origin and repeat after one length.
 */
#include "platform/kit/WaypointCircuit.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace {

using kit::WaypointCircuit;

// Waypoints on a circle of radius r, counter-clockwise seen from above in x/z.
std::vector<glm::vec2> Circle(float r, int n) {
  // The last point stops one step short of the first, as the circuit closes itself. With n = 4 the
  // points are (r, 0), (0, r), (-r, 0) and (0, -r).
  std::vector<glm::vec2> points;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * float(i) / float(n);
    points.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return points;
}

TEST(WaypointCircuit, SmoothRouteThroughCircleHasTheCircumference) {
  const WaypointCircuit circuit(Circle(50.0f, 16));
  EXPECT_NEAR(circuit.Length(), 2.0f * std::numbers::pi_v<float> * 50.0f, 2.0f);
  // Waypoints are about 19.6 m apart, so steps of 7 m mostly sample between them. A straight chord
  // would come as near as 49.04 m to the centre and fail the 0.3 m tolerance, so the route has to
  // be curved.
  for (float d = 0.0f; d < circuit.Length(); d += 7.0f) {
    const auto p = circuit.GetRoutePoint(d);
    EXPECT_NEAR(glm::length(glm::vec2(p.position.x, p.position.z)), 50.0f, 0.3f) << d;
    EXPECT_NEAR(glm::length(p.direction), 1.0f, 1e-4f);
    // Direction is the tangent: perpendicular to the radius.
    EXPECT_NEAR(glm::dot(glm::normalize(p.position), p.direction), 0.0f, 0.05f) << d;
    EXPECT_EQ(p.position.y, 0.0f);
  }
}

TEST(WaypointCircuit, DistancesWrapAroundBothWays) {
  const WaypointCircuit circuit(Circle(30.0f, 12));
  const float len = circuit.Length();
  // In each pair, a lies outside the range from 0 up to but not including the length, and b is the
  // same place within it.
  struct Case {
    float a, b;
  } cases[] = {{-5.0f, len - 5.0f}, {len + 12.0f, 12.0f}, {3.0f * len + 1.0f, 1.0f}, {-2.0f * len, 0.0f}, {len, 0.0f}};
  for (const auto& c : cases) {
    const auto pa = circuit.GetRoutePoint(c.a), pb = circuit.GetRoutePoint(c.b);
    EXPECT_NEAR(glm::length(pa.position - pb.position), 0.0f, 1e-2f) << c.a;
    EXPECT_NEAR(glm::length(pa.direction - pb.direction), 0.0f, 1e-2f) << c.a;
  }
  // Delta is signed and takes the shorter way round: from 2 m before the origin to 3 m past it is
  // +5, not 5 - len, and the reverse is -5.
  EXPECT_NEAR(circuit.Delta(len - 2.0f, 3.0f), 5.0f, 1e-3f);
  EXPECT_NEAR(circuit.Delta(3.0f, len - 2.0f), -5.0f, 1e-3f);
}

TEST(WaypointCircuit, WrapGivesFmodsResultToTheBitOverManyLaps) {
  const WaypointCircuit circuit(Circle(30.0f, 12));
  const float len = circuit.Length();
  // fmod keeps the sign of its first argument, so negative results are moved up by one length. A
  // tiny negative such as -1e-9 plus len rounds to len itself, which the last line turns into 0 to
  // keep the result below len.
  auto reference = [len](float d) {
    float r = std::fmod(d, len);
    if (r < 0.0f) r += len;
    return r >= len ? 0.0f : r;
  };
  // The values sit on, just below and between whole laps, where a shortcut for fmod would round
  // differently. The last one is more than 5000 laps.
  const float cases[] = {0.0f, 0.3f, -0.3f, -len, -0.5f * len, len, 1.99f * len,
                         std::nextafter(2.0f * len, 0.0f), 2.0f * len, 2.5f * len, 3.0f * len,
                         3.7f * len + 0.1f, std::nextafter(4.0f * len, 0.0f), 4.0f * len, 7.3f * len,
                         -3.2f * len, 1.0e6f};
  for (const float d : cases) EXPECT_EQ(circuit.Wrap(d), reference(d)) << d / len << " laps";
  // ASSERT ends the sweep of some 3000 values at the first mismatch.
  for (float d = -len; d < 5.0f * len; d += 0.37f) ASSERT_EQ(circuit.Wrap(d), reference(d)) << d;
}

TEST(WaypointCircuit, PassesThroughEveryWaypointInOrder) {
  const std::vector<glm::vec2> square = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  const WaypointCircuit circuit(square);
  // Starting below zero lets the first waypoint pass at distance 0. Distances that then rise
  // strictly prove the order.
  float last = -1.0f;
  for (std::size_t i = 0; i < square.size(); ++i) {
    const auto proj = circuit.Project(square[i]);
    EXPECT_LT(proj.offset, 0.05f) << i;
    EXPECT_GT(proj.distance, last) << i;
    last = proj.distance;
  }
}

TEST(WaypointCircuit, ProjectionAndOrigin) {
  WaypointCircuit circuit(Circle(40.0f, 24));
  const auto far = circuit.Project({0.0f, 45.0f});  // a quarter turn round, 5 m outside
  EXPECT_NEAR(far.offset, 5.0f, 0.2f);
  EXPECT_NEAR(far.distance, circuit.Length() * 0.25f, 1.0f);

  // Local search keeps to the window around the hint, unwrapped near it.
  const auto local = circuit.ProjectNear({40.0f, -1.0f}, circuit.Length() + 0.5f, 10.0f);
  EXPECT_NEAR(local.distance, circuit.Length() - 1.0f, 0.3f);

  // Moves distance 0 a quarter turn on, to (0, 40), which is where the earlier projection landed.
  circuit.SetOrigin(circuit.Length() * 0.25f);
  EXPECT_NEAR(circuit.GetRoutePoint(0.0f).position.z, 40.0f, 0.3f);
  EXPECT_NEAR(circuit.Project({0.0f, 45.0f}).distance, 0.0f, 1.0f);
}

TEST(WaypointCircuit, TooFewPointsGiveAnEmptyRoute) {
  // Three entries but only two different places, which do not enclose a route. The empty route
  // then answers with zeros.
  const WaypointCircuit circuit(std::vector<glm::vec2>{{0, 0}, {10, 0}, {10, 0}});
  EXPECT_TRUE(circuit.Empty());
  EXPECT_EQ(circuit.GetRoutePoint(5.0f).position, glm::vec3(0.0f));
  EXPECT_EQ(circuit.Wrap(17.0f), 0.0f);
}

TEST(WaypointCircuit, CrossingDistanceOfASegment) {
  const WaypointCircuit circuit(std::vector<glm::vec2>{{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  const auto at = circuit.Project({0.0f, 50.0f});  // four corners bulge out between them
  ASSERT_GT(at.offset, 1.0f);
  // The segment runs along z = 50 from outside the square to just inside its edge, so it spans the
  // bulge, and it crosses where (0, 50) projects.
  EXPECT_NEAR(circuit.CrossingDistance({-30.0f, 50.0f}, {5.0f, 50.0f}), at.distance, 0.5f);
  // This segment lies in the middle of the square and meets nothing; a negative distance says so.
  EXPECT_LT(circuit.CrossingDistance({40.0f, 40.0f}, {60.0f, 60.0f}), 0.0f);
}

}  // namespace
