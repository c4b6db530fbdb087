#include "platform/physics/detail/Triangulate.h"

#include <cmath>

namespace physics::detail {
namespace {

float Cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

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
      i = 0;
    } else {
      ++i;
    }
  }
  if (ring.size() != 3) return {};  // not a simple polygon
  out.push_back({ring[0], ring[1], ring[2]});
  return out;
}

}  // namespace physics::detail
