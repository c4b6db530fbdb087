#include "platform/engine/render/Triangulate.h"

#include <algorithm>
#include <numeric>
#include <queue>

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

namespace {

bool Inside(const std::vector<glm::vec2>& polygon, glm::vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const glm::vec2 a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Whether segments pq and ab cross at a point inside both (touching at an end does not count).
bool Crosses(glm::vec2 p, glm::vec2 q, glm::vec2 a, glm::vec2 b) {
  const float d1 = Cross(p, q, a), d2 = Cross(p, q, b), d3 = Cross(a, b, p), d4 = Cross(a, b, q);
  return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) && ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

// Clips ears off a ring of indices into `polygon` (counter-clockwise) until one triangle is
// left, the ear with the shortest new edge first: across a long thin shape (a road, an
// infield) that zips from side to side instead of fanning long slivers from one corner.
// The ring is a linked list; after each clip only the two neighbours are tested again.
std::vector<std::uint32_t> ClipEars(const std::vector<glm::vec2>& polygon, const std::vector<std::uint32_t>& ring) {
  std::vector<std::uint32_t> out;
  const std::size_t n = ring.size();
  if (n < 3) return out;
  out.reserve((n - 2) * 3);
  std::vector<std::size_t> prev(n), next(n);
  for (std::size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  std::vector<bool> removed(n, false);
  std::vector<std::uint32_t> version(n, 0);
  auto at = [&](std::size_t i) -> const glm::vec2& { return polygon[ring[i]]; };

  auto isEar = [&](std::size_t i) {
    const glm::vec2 &a = at(prev[i]), &b = at(i), &c = at(next[i]);
    if (Cross(a, b, c) <= 0.0f) return false;  // reflex or flat corner
    for (std::size_t j = next[next[i]]; j != prev[i]; j = next[j]) {
      const glm::vec2& p = at(j);
      if (p == a || p == b || p == c) continue;
      if (InTriangle(p, a, b, c)) return false;
    }
    return true;
  };
  struct Candidate {
    float diagonal;
    std::size_t vertex;
    std::uint32_t version;
    bool operator>(const Candidate& o) const { return diagonal > o.diagonal; }
  };
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> ears;
  auto consider = [&](std::size_t i) {
    ++version[i];
    if (!isEar(i)) return;
    const glm::vec2 d = at(next[i]) - at(prev[i]);
    ears.push({d.x * d.x + d.y * d.y, i, version[i]});
  };
  for (std::size_t i = 0; i < n; ++i) consider(i);

  std::size_t left = n, any = 0;
  auto pop = [&] {
    while (!ears.empty()) {
      const Candidate c = ears.top();
      ears.pop();
      if (!removed[c.vertex] && c.version == version[c.vertex]) return c.vertex;
    }
    return n;
  };
  while (left > 3) {
    std::size_t found = pop();
    if (found == n) {
      // A corner that was blocked by one clipped since may be an ear now: look at all again.
      std::size_t i = any;
      for (std::size_t k = 0; k < left; ++k, i = next[i]) consider(i);
      found = pop();
    }
    if (found == n) {
      // No clean ear (a flat run or a polygon that is not simple): clip the most convex corner.
      float best = -1e30f;
      std::size_t i = any;
      for (std::size_t k = 0; k < left; ++k, i = next[i]) {
        const float c = Cross(at(prev[i]), at(i), at(next[i]));
        if (c > best) {
          best = c;
          found = i;
        }
      }
    }
    out.insert(out.end(), {ring[prev[found]], ring[found], ring[next[found]]});
    removed[found] = true;
    const std::size_t p = prev[found], q = next[found];
    next[p] = q;
    prev[q] = p;
    any = p;
    --left;
    if (left > 3) {
      consider(p);
      consider(q);
    }
  }
  out.insert(out.end(), {ring[prev[any]], ring[any], ring[next[any]]});
  return out;
}

}  // namespace

bool Contains(const std::vector<glm::vec2>& outer, const std::vector<glm::vec2>& inner) {
  if (outer.size() < 3 || inner.empty()) return false;
  return std::all_of(inner.begin(), inner.end(), [&](glm::vec2 p) { return Inside(outer, p); });
}

std::vector<std::uint32_t> Triangulate(const std::vector<glm::vec2>& polygon) {
  if (polygon.size() < 3) return {};
  // A ring of the corners, counter-clockwise.
  std::vector<std::uint32_t> ring(polygon.size());
  std::iota(ring.begin(), ring.end(), 0u);
  if (SignedArea2(polygon) < 0.0f) std::reverse(ring.begin(), ring.end());
  return ClipEars(polygon, ring);
}

std::vector<std::uint32_t> Triangulate(const std::vector<glm::vec2>& polygon,
                                       const std::vector<std::vector<glm::vec2>>& holes) {
  if (polygon.size() < 3) return {};
  std::vector<glm::vec2> points = polygon;
  std::vector<std::uint32_t> ring(polygon.size());
  std::iota(ring.begin(), ring.end(), 0u);
  if (SignedArea2(polygon) < 0.0f) std::reverse(ring.begin(), ring.end());
  for (const auto& hole : holes) {
    if (hole.size() < 3) continue;
    const auto base = static_cast<std::uint32_t>(points.size());
    points.insert(points.end(), hole.begin(), hole.end());
    // The hole's ring runs clockwise, against the outline.
    std::vector<std::uint32_t> holeRing(hole.size());
    std::iota(holeRing.begin(), holeRing.end(), base);
    if (SignedArea2(hole) > 0.0f) std::reverse(holeRing.begin(), holeRing.end());
    // The bridge: from the hole's rightmost point to the nearest ring point it can see.
    std::size_t from = 0;
    for (std::size_t i = 1; i < holeRing.size(); ++i)
      if (points[holeRing[i]].x > points[holeRing[from]].x) from = i;
    const glm::vec2 h = points[holeRing[from]];
    std::vector<std::size_t> order(ring.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const glm::vec2 da = points[ring[a]] - h, db = points[ring[b]] - h;
      return da.x * da.x + da.y * da.y < db.x * db.x + db.y * db.y;
    });
    auto visible = [&](glm::vec2 o) {
      for (std::size_t i = 0; i < ring.size(); ++i)
        if (Crosses(h, o, points[ring[i]], points[ring[(i + 1) % ring.size()]])) return false;
      for (std::size_t i = 0; i < holeRing.size(); ++i)
        if (Crosses(h, o, points[holeRing[i]], points[holeRing[(i + 1) % holeRing.size()]])) return false;
      return true;
    };
    std::size_t to = order.front();
    for (std::size_t k : order)
      if (visible(points[ring[k]])) {
        to = k;
        break;
      }
    // ring[..to], hole from `from` round to `from` again, back to ring[to], ring[to + 1..].
    std::vector<std::uint32_t> joined(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    for (std::size_t i = 0; i <= holeRing.size(); ++i) joined.push_back(holeRing[(from + i) % holeRing.size()]);
    joined.insert(joined.end(), ring.begin() + static_cast<std::ptrdiff_t>(to), ring.end());
    ring = std::move(joined);
  }
  return ClipEars(points, ring);
}

}  // namespace engine
