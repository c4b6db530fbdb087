/*
 * Stateless tests and measures on points, segments and chains. The segment tests rest on the sign
 * of a cross product with a small tolerance, and the chain functions apply them segment by
 * segment, wrapping the last index back to point 0 when the chain is closed. Winding matters to
 * the wall ordering, which reads it from the signed area, while the containment and overlap tests
 * work for either direction.
 */
#include "platform/kit/detail/PlanarGeometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit::detail {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

namespace {

// Tells on which side of the line ab the point c lies: 1 left, -1 right, 0 on it. The tolerance
// grows with both lengths, so it acts as a limit on the angle and long segments are judged like
// short ones.
int Orientation(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  const float v = Cross(b - a, c - a);
  const float eps = 1e-6f * (glm::length(b - a) * glm::length(c - a) + 1e-12f);
  if (v > eps) return 1;
  if (v < -eps) return -1;
  return 0;
}

// Checks the bounding box only, so it is meaningful just for a p already found to be in line with
// ab.
bool OnSegment(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  return std::min(a.x, b.x) - 1e-6f <= p.x && p.x <= std::max(a.x, b.x) + 1e-6f &&
         std::min(a.y, b.y) - 1e-6f <= p.y && p.y <= std::max(a.y, b.y) + 1e-6f;
}

// Four points make three segments when open and four when closed; fewer than two points make none.
std::size_t SegmentCount(const Polyline& chain, bool closed) {
  const std::size_t n = chain.size();
  if (n < 2) return 0;
  return closed ? n : n - 1;
}

}  // namespace

bool SegmentsIntersect(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  const int o1 = Orientation(a, b, c);
  const int o2 = Orientation(a, b, d);
  const int o3 = Orientation(c, d, a);
  const int o4 = Orientation(c, d, b);
  // Each segment has the other's ends on different sides, or one end on its line. Segments lying
  // on one line give four zeros and fall through to the box checks below.
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && OnSegment(a, b, c)) return true;
  if (o2 == 0 && OnSegment(a, b, d)) return true;
  if (o3 == 0 && OnSegment(c, d, a)) return true;
  if (o4 == 0 && OnSegment(c, d, b)) return true;
  return false;
}

float ProjectOnSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment of no length would divide by zero; its start stands for all of it.
  if (len2 <= 0.0f) return 0.0f;
  return std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const float t = ProjectOnSegment(p, a, b);
  return glm::length(p - (a + (b - a) * t));
}

bool PointInPolygon(glm::vec2 p, const Polyline& polygon) {
  bool inside = false;
  const std::size_t n = polygon.size();
  // j trails i by one and starts at the last point, which brings in the closing edge. For an empty
  // polygon n - 1 wraps round, but the loop body never runs.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec2 a = polygon[i];
    const glm::vec2 b = polygon[j];
    // Counting a point at exactly p.y as not above makes a corner shared by two edges count
    // consistently, and keeps level edges out of the division.
    if ((a.y > p.y) != (b.y > p.y)) {
      const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// An empty chain gives the largest float, so it never wins a nearest-distance comparison.
float DistanceToChain(glm::vec2 p, const Polyline& chain, bool closed) {
  float best = std::numeric_limits<float>::max();
  const std::size_t segments = SegmentCount(chain, closed);
  for (std::size_t i = 0; i < segments; ++i) {
    const glm::vec2 a = chain[i];
    const glm::vec2 b = chain[(i + 1) % chain.size()];
    best = std::min(best, DistanceToSegment(p, a, b));
  }
  if (chain.size() == 1) best = glm::length(p - chain[0]);
  return best;
}

bool SegmentHitsChain(glm::vec2 a, glm::vec2 b, const Polyline& chain, bool closed) {
  const std::size_t segments = SegmentCount(chain, closed);
  for (std::size_t i = 0; i < segments; ++i) {
    if (SegmentsIntersect(a, b, chain[i], chain[(i + 1) % chain.size()])) return true;
  }
  return false;
}

std::vector<SegmentPair> SelfCrossings(const Polyline& chain, bool closed, std::size_t maxReported) {
  std::vector<SegmentPair> found;
  const std::size_t segments = SegmentCount(chain, closed);
  // Sort-and-sweep on x keeps this fast for chains of thousands of points.
  struct Span {
    float minX, maxX;
    std::size_t index;
  };
  std::vector<Span> spans;
  spans.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    const glm::vec2 a = chain[i];
    const glm::vec2 b = chain[(i + 1) % chain.size()];
    spans.push_back({std::min(a.x, b.x), std::max(a.x, b.x), i});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.minX < r.minX; });
  for (std::size_t s = 0; s < spans.size(); ++s) {
    // Spans are sorted by their left end, so the first one that starts beyond this span's right
    // end rules out all later ones too.
    for (std::size_t t = s + 1; t < spans.size() && spans[t].minX <= spans[s].maxX; ++t) {
      const std::size_t i = std::min(spans[s].index, spans[t].index);
      const std::size_t j = std::max(spans[s].index, spans[t].index);
      // Neighbours share a point and would always be reported as meeting; in a closed chain the
      // first and last segments are neighbours as well.
      const bool neighbours = (j == i + 1) || (closed && i == 0 && j == segments - 1);
      if (neighbours) continue;
      const glm::vec2 a = chain[i], b = chain[(i + 1) % chain.size()];
      const glm::vec2 c = chain[j], d = chain[(j + 1) % chain.size()];
      if (SegmentsIntersect(a, b, c, d)) {
        found.push_back({i, j});
        if (found.size() >= maxReported) return found;
      }
    }
  }
  return found;
}

std::vector<glm::vec2> Rectangle(glm::vec2 c, glm::vec2 dir, float length, float width) {
  const glm::vec2 f = dir * (length * 0.5f);
  // This is dir turned to its right, so the corners run front right, front left, back left, back
  // right: counter-clockwise.
  const glm::vec2 r = glm::vec2(dir.y, -dir.x) * (width * 0.5f);
  return {c + f + r, c + f - r, c - f - r, c - f + r};
}

float SignedArea2(const Polyline& loop) {
  float sum = 0.0f;
  // The unit square (0,0), (1,0), (1,1), (0,1) sums to 2, and reversed to -2.
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) sum += Cross(loop[j], loop[i]);
  return sum;
}

Polyline WallFacingTrack(const Polyline& loop, bool outer) {
  // Counter-clockwise, the right of each edge is outside the loop.
  const bool counterClockwise = SignedArea2(loop) > 0.0f;
  // An outer wall must run clockwise to have its right side inward, an island counter-clockwise to
  // have it outward; a loop already running that way is returned unchanged.
  if (counterClockwise != outer) return loop;
  return Polyline(loop.rbegin(), loop.rend());
}

bool ConvexOverlap(const Polyline& a, const Polyline& b) {
  auto separated = [](const Polyline& p, const Polyline& q) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const glm::vec2 edge = p[(i + 1) % p.size()] - p[i];
      // The axis is not normalised: both polygons are projected on the same one, so its length
      // does not affect the comparison.
      const glm::vec2 axis(-edge.y, edge.x);
      float pMin = std::numeric_limits<float>::max(), pMax = -pMin;
      float qMin = pMin, qMax = -pMin;
      for (auto v : p) {
        const float d = glm::dot(v, axis);
        pMin = std::min(pMin, d);
        pMax = std::max(pMax, d);
      }
      for (auto v : q) {
        const float d = glm::dot(v, axis);
        qMin = std::min(qMin, d);
        qMax = std::max(qMax, d);
      }
      // The strict comparison makes polygons that merely touch count as overlapping.
      if (pMax < qMin || qMax < pMin) return true;
    }
    return false;
  };
  // The separating edge may belong to either polygon, so both sets of edges have to be tried.
  return !separated(a, b) && !separated(b, a);
}

}  // namespace kit::detail
