/*
 * Polygon helpers built on one signed cross product, whose sign tells left turns from right and so
 * drives both the convexity test and the ear test. Triangulate turns its copy of the ring
 * counter-clockwise by signed area, then cuts off one corner at a time until three are left.
 * SimplifyLine works apart from these: it marks the points to keep in a flag array and copies them
 * out in their old order.
 */
#include "platform/physics/detail/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace physics::detail {
namespace {

// Twice the signed area of triangle abc, positive when the path turns left at b: (0,0), (1,0),
// (0,1) gives 1.
float Cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Expects abc counter-clockwise. Points on an edge count as inside, so a vertex that only touches
// the cut still blocks the ear.
bool Inside(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

float SignedArea(const std::vector<glm::vec2>& polygon) {
  float area = 0.0f;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const glm::vec2 a = polygon[i];
    const glm::vec2 b = polygon[(i + 1) % polygon.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return 0.5f * area;
}

bool IsConvex(const std::vector<glm::vec2>& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3) return false;
  float sign = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const float c = Cross(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]);
    // Nearly straight corners have no usable sign; if all are straight, sign stays 0 and the
    // answer is false.
    if (std::abs(c) < 1e-9f) continue;
    if (sign == 0.0f) sign = c;
    else if ((c > 0.0f) != (sign > 0.0f)) return false;
  }
  return sign != 0.0f;
}

std::vector<Triangle> Triangulate(const std::vector<glm::vec2>& polygon) {
  std::vector<Triangle> out;
  std::vector<glm::vec2> ring = polygon;
  if (ring.size() < 3 || std::abs(SignedArea(ring)) < 1e-9f) return out;
  if (SignedArea(ring) < 0.0f) ring.assign(polygon.rbegin(), polygon.rend());

  // Bounds the search when no corner qualifies: a ring of 5 gets 33 tries, then the size check
  // below returns nothing.
  std::size_t guard = ring.size() * ring.size() + 8;
  std::size_t i = 0;
  while (ring.size() > 3 && guard-- > 0) {
    const std::size_t n = ring.size();
    const glm::vec2 a = ring[(i + n - 1) % n], b = ring[i % n], c = ring[(i + 1) % n];
    bool ear = Cross(a, b, c) > 1e-9f;
    for (std::size_t k = 0; ear && k < n; ++k) {
      const glm::vec2 p = ring[k];
      if (p == a || p == b || p == c) continue;
      if (Inside(p, a, b, c)) ear = false;
    }
    if (ear) {
      out.push_back({a, b, c});
      ring.erase(ring.begin() + static_cast<long>(i % n));
      // Cutting an ear changes the corners next to it, so earlier ones are tried again.
      i = 0;
    } else {
      ++i;
    }
  }
  if (ring.size() != 3) return {};  // not a simple polygon
  out.push_back({ring[0], ring[1], ring[2]});
  return out;
}

namespace {

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + t * ab);
}

void Keep(const std::vector<glm::vec2>& pts, std::size_t first, std::size_t last, float tol,
          std::vector<char>& keep) {
  // An explicit stack: borders can have thousands of points.
  std::vector<std::pair<std::size_t, std::size_t>> todo{{first, last}};
  while (!todo.empty()) {
    auto [i, j] = todo.back();
    todo.pop_back();
    // Below any tolerance, so a span with no points between its ends is not split.
    float worst = -1.0f;
    std::size_t at = i;
    for (std::size_t k = i + 1; k < j; ++k) {
      const float d = DistanceToSegment(pts[k], pts[i], pts[j]);
      if (d > worst) {
        worst = d;
        at = k;
      }
    }
    if (worst > tol) {
      keep[at] = 1;
      todo.push_back({i, at});
      todo.push_back({at, j});
    }
  }
}

}  // namespace

std::vector<glm::vec2> SimplifyLine(const std::vector<glm::vec2>& points, float tolerance, bool loop) {
  const std::size_t n = points.size();
  if (tolerance <= 0.0f || n < (loop ? 5u : 3u)) return points;
  std::vector<char> keep(n, 0);
  if (loop) {
    // Split the loop at its first point and the point farthest from it.
    std::size_t far = 0;
    float best = -1.0f;
    for (std::size_t k = 1; k < n; ++k) {
      const float d = glm::distance(points[0], points[k]);
      if (d > best) {
        best = d;
        far = k;
      }
    }
    // Repeating the first point at index n gives the second half an end: with n = 8 and far = 4
    // the spans are 0 to 4 and 4 to 8.
    std::vector<glm::vec2> ring(points.begin(), points.end());
    ring.push_back(points[0]);
    std::vector<char> keepRing(n + 1, 0);
    keepRing[0] = keepRing[far] = keepRing[n] = 1;
    Keep(ring, 0, far, tolerance, keepRing);
    Keep(ring, far, n, tolerance, keepRing);
    for (std::size_t k = 0; k < n; ++k) keep[k] = keepRing[k];
  } else {
    keep[0] = keep[n - 1] = 1;
    Keep(points, 0, n - 1, tolerance, keep);
  }
  std::vector<glm::vec2> out;
  for (std::size_t k = 0; k < n; ++k)
    if (keep[k]) out.push_back(points[k]);
  if (loop && out.size() < 3) return points;
  return out;
}

}  // namespace physics::detail
