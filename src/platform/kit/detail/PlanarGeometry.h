#pragma once
// Planar geometry on the track's ground plane: points are (x, z) as glm::vec2.
// Used by the track checks, the waypoint circuit and the ground map.

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace kit::detail {

using Polyline = std::vector<glm::vec2>;

// 2D cross product (z of the 3D one).
float Cross(glm::vec2 a, glm::vec2 b);

// True when the closed segments ab and cd share a point.
bool SegmentsIntersect(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d);

// Distance from p to the segment ab.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);

// Parameter t in [0, 1] of the point of ab nearest to p.
float ProjectOnSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);

// Even-odd point in polygon (the polygon is implicitly closed).
bool PointInPolygon(glm::vec2 p, const Polyline& polygon);

// Distance from p to a chain (closed adds the segment from last to first).
float DistanceToChain(glm::vec2 p, const Polyline& chain, bool closed);

// True when the segment ab crosses or touches any segment of the chain.
bool SegmentHitsChain(glm::vec2 a, glm::vec2 b, const Polyline& chain, bool closed);

// Index pairs of non-neighbouring segments of the chain that meet; empty when it does not cross
// itself. Segment i runs from point i to point i+1 (wrapping when closed).
struct SegmentPair {
  std::size_t first;
  std::size_t second;
};
std::vector<SegmentPair> SelfCrossings(const Polyline& chain, bool closed, std::size_t maxReported = 1);

// Corners of a rectangle centred at c, with its length along dir (unit) and its width across.
std::vector<glm::vec2> Rectangle(glm::vec2 c, glm::vec2 dir, float length, float width);

// Twice the signed area: > 0 for a counter-clockwise loop (x right, z up).
float SignedArea2(const Polyline& loop);

// A wall loop ordered so that the right side of each edge (the side a one-sided chain
// collides on) faces the drivable area: inward for the outer wall, outward for an island.
Polyline WallFacingTrack(const Polyline& loop, bool outer);

// True when two convex polygons overlap (separating axis test).
bool ConvexOverlap(const Polyline& a, const Polyline& b);

}  // namespace kit::detail
