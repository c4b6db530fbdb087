#pragma once
// The closed, smooth route through a track's waypoints, shared by positioning and the computer
// drivers.
//
// The route is a centripetal Catmull-Rom spline through the waypoints (it passes through each of
// them and never loops or overshoots between close ones), sampled about every metre. Distances
// are metres along the route from its origin (by default the first waypoint; the track puts it
// on the finish line). Every distance is valid: below 0 or past Length() it wraps around.
//
// The track is flat: positions have y = 0 and directions lie in the ground plane.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <limits>
#include <vector>

namespace kit {

class WaypointCircuit {
 public:
  // A place on the route: its position and the unit direction of travel there.
  struct RoutePoint {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f};
  };

  // Where a point lies relative to the route.
  struct Projection {
    float distance = 0.0f;  // along the route (unwrapped near the hint for the local search)
    float offset = 0.0f;    // distance from the route, 0 or more
  };

  WaypointCircuit() = default;
  // Waypoints in driving order; x and z are used. Fewer than 3 distinct points give an empty
  // circuit (Length 0), whose route points are all zero.
  explicit WaypointCircuit(const std::vector<glm::vec3>& waypoints);
  explicit WaypointCircuit(const std::vector<glm::vec2>& waypoints);

  bool Empty() const { return m_Length <= 0.0f; }
  float Length() const { return m_Length; }
  const std::vector<glm::vec3>& Waypoints() const { return m_Waypoints; }

  RoutePoint GetRoutePoint(float distance) const;
  glm::vec3 GetRoutePosition(float distance) const;
  // The distance brought into [0, Length()).
  float Wrap(float distance) const;
  // The signed difference to - from along the route, brought into [-Length/2, Length/2).
  float Delta(float from, float to) const;

  // Moves the origin: the route point now at distance `origin` becomes distance 0.
  void SetOrigin(float origin);

  // The route point nearest to p over the whole route.
  Projection Project(glm::vec2 p) const;
  // The route point nearest to p among those within `window` metres of distance `around`; the
  // distance returned is unwrapped to lie near `around`.
  Projection ProjectNear(glm::vec2 p, float around, float window) const;
  // Among the parts of the route within `tolerance` of p, the one whose distance is nearest to
  // `around` (unwrapped near it). Empty offset (< 0) when no part is that close.
  Projection ProjectWithin(glm::vec2 p, float around, float tolerance) const;

  // Distance along the route where the segment ab first crosses it, or < 0 when it does not.
  float CrossingDistance(glm::vec2 a, glm::vec2 b) const;

  // The sampled route, for drawing and checks (closed: the last point leads to the first).
  const std::vector<glm::vec2>& Samples() const { return m_Samples; }

 private:
  void Build(std::vector<glm::vec2> points);
  int SegmentAt(float wrapped) const;
  float NearestOnSegment(int i, glm::vec2 p, float& t) const;
  // The segment nearest to p among segments from..to (inclusive), if nearer than `nearest`.
  struct Nearest {
    float d2 = std::numeric_limits<float>::max();
    float t = 0.0f;
    int index = 0;
  };
  void SearchNearest(int from, int to, glm::vec2 p, Nearest& nearest) const;
  float DistanceOn(int i, float t) const;

  std::vector<glm::vec3> m_Waypoints;
  std::vector<glm::vec2> m_Samples;  // sample i starts segment i
  // Segment i, from sample i to the next: all a route query reads of it in one record, so a
  // query touches one or two cache lines of the route.
  struct Segment {
    glm::vec2 start{0.0f};    // sample i
    glm::vec2 along{0.0f};    // to the next sample
    glm::vec2 tangent{0.0f};  // unit direction of the route at sample i
    float length2 = 0.0f;     // squared length of along
    float distance = 0.0f;    // of sample i from the first sample
    float length = 0.0f;      // along the route to the next sample
  };
  std::vector<Segment> m_Segments;
  std::vector<int> m_Bucket;            // segment at the start of each metre of route
  float m_BucketsPerMetre = 1.0f;
  float m_Length = 0.0f;
  float m_Origin = 0.0f;  // distance from the first sample of route distance 0
};

}  // namespace kit
