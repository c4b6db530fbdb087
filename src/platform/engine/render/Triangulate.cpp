#include "platform/engine/render/Triangulate.h"

#include <algorithm>
#include <numeric>

namespace engine {
namespace {

float Cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool InTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
  return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

float SignedArea2(const std::vector<glm::vec2>& polygon) {
  float area = 0.0f;
  for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
    const glm::vec2& a = polygon[i];
    const glm::vec2& b = polygon[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

std::vector<std::uint32_t> Triangulate(const std::vector<glm::vec2>& polygon) {
  std::vector<std::uint32_t> out;
  if (polygon.size() < 3) return out;
  // A ring of the remaining corners, counter-clockwise.
  std::vector<std::uint32_t> ring(polygon.size());
  std::iota(ring.begin(), ring.end(), 0u);
  if (SignedArea2(polygon) < 0.0f) std::reverse(ring.begin(), ring.end());
  out.reserve((polygon.size() - 2) * 3);

  auto isEar = [&](std::size_t i) {
    const std::size_t n = ring.size();
    const glm::vec2& a = polygon[ring[(i + n - 1) % n]];
    const glm::vec2& b = polygon[ring[i]];
    const glm::vec2& c = polygon[ring[(i + 1) % n]];
    if (Cross(a, b, c) <= 0.0f) return false;  // reflex or flat corner
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
      const glm::vec2& p = polygon[ring[j]];
      if (p == a || p == b || p == c) continue;
      if (InTriangle(p, a, b, c)) return false;
    }
    return true;
  };

  std::size_t cursor = 0;
  while (ring.size() > 3) {
    const std::size_t n = ring.size();
    std::size_t found = n;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (cursor + k) % n;
      if (isEar(i)) {
        found = i;
        break;
      }
    }
    if (found == n) {
      // No clean ear (a flat run or a polygon that is not simple): clip the most convex corner.
      float best = -1e30f;
      for (std::size_t i = 0; i < n; ++i) {
        const float c = Cross(polygon[ring[(i + n - 1) % n]], polygon[ring[i]], polygon[ring[(i + 1) % n]]);
        if (c > best) {
          best = c;
          found = i;
        }
      }
    }
    out.insert(out.end(), {ring[(found + n - 1) % n], ring[found], ring[(found + 1) % n]});
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(found));
    cursor = found == 0 ? 0 : found - 1;
  }
  out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

}  // namespace engine
