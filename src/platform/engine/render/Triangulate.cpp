#include "platform/engine/render/Triangulate.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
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

// The corners of a ring in a uniform grid of about one corner a cell, so that the test of an
// ear looks only at the corners near its triangle instead of all of them.
class CornerGrid {
 public:
  CornerGrid(const std::vector<glm::vec2>& polygon, const std::vector<std::uint32_t>& ring) {
    if (ring.size() < 32) return;  // a small ring is quicker to walk
    glm::vec2 lo(polygon[ring[0]]), hi(lo);
    for (std::uint32_t k : ring) {
      lo = glm::min(lo, polygon[k]);
      hi = glm::max(hi, polygon[k]);
    }
    const glm::vec2 size = hi - lo;
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0.0f || size.y <= 0.0f) return;
    const float cell = std::sqrt(size.x * size.y / static_cast<float>(ring.size()));
    m_Columns = std::clamp(static_cast<std::size_t>(size.x / cell) + 1, std::size_t{1}, ring.size());
    m_Rows = std::clamp(static_cast<std::size_t>(size.y / cell) + 1, std::size_t{1}, ring.size());
    m_Origin = lo;
    m_Pad = glm::vec2(0.01f * cell);
    m_Scale = {static_cast<float>(m_Columns) / size.x, static_cast<float>(m_Rows) / size.y};
    // Counting sort of the ring's places by cell.
    m_Start.assign(m_Columns * m_Rows + 1, 0);
    std::vector<std::size_t> cells(ring.size());
    for (std::size_t j = 0; j < ring.size(); ++j) {
      cells[j] = Cell(Column(polygon[ring[j]].x), Row(polygon[ring[j]].y));
      ++m_Start[cells[j] + 1];
    }
    for (std::size_t k = 1; k < m_Start.size(); ++k) m_Start[k] += m_Start[k - 1];
    m_Places.resize(ring.size());
    std::vector<std::size_t> fill(m_Start.begin(), m_Start.end() - 1);
    for (std::size_t j = 0; j < ring.size(); ++j) m_Places[fill[cells[j]]++] = j;
  }

  bool Usable() const { return !m_Places.empty(); }

  // Whether `hit` holds for a place of the ring whose corner lies in a cell the box lo..hi
  // touches (every corner inside the box is among them).
  template <class Hit>
  bool AnyIn(glm::vec2 lo, glm::vec2 hi, Hit&& hit) const {
    // A little margin: a corner just outside a thin triangle may still test inside it by
    // rounding, and must be looked at as the walk over the whole ring would.
    const glm::vec2 margin = 0.01f * (hi - lo) + m_Pad;
    lo -= margin;
    hi += margin;
    const std::size_t c0 = Column(lo.x), c1 = Column(hi.x), r0 = Row(lo.y), r1 = Row(hi.y);
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) {
        const std::size_t cell = Cell(c, r);
        for (std::size_t k = m_Start[cell]; k < m_Start[cell + 1]; ++k)
          if (hit(m_Places[k])) return true;
      }
    return false;
  }

 private:
  std::size_t Column(float x) const { return Index((x - m_Origin.x) * m_Scale.x, m_Columns); }
  std::size_t Row(float y) const { return Index((y - m_Origin.y) * m_Scale.y, m_Rows); }
  std::size_t Cell(std::size_t column, std::size_t row) const { return row * m_Columns + column; }
  static std::size_t Index(float at, std::size_t count) {
    if (!(at > 0.0f)) return 0;
    return std::min(static_cast<std::size_t>(at), count - 1);
  }

  glm::vec2 m_Origin{0.0f}, m_Scale{0.0f}, m_Pad{0.0f};
  std::size_t m_Columns = 0, m_Rows = 0;
  std::vector<std::size_t> m_Start;   // per cell, where its places begin in m_Places
  std::vector<std::size_t> m_Places;  // the ring's places, cell by cell
};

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

  const CornerGrid grid(polygon, ring);
  auto isEar = [&](std::size_t i) {
    const glm::vec2 &a = at(prev[i]), &b = at(i), &c = at(next[i]);
    if (Cross(a, b, c) <= 0.0f) return false;  // reflex or flat corner
    // Any other corner still in the ring inside (or on) the triangle blocks the ear.
    auto blocks = [&](std::size_t j) {
      if (removed[j] || j == prev[i] || j == i || j == next[i]) return false;
      const glm::vec2& p = at(j);
      return !(p == a || p == b || p == c) && InTriangle(p, a, b, c);
    };
    // A sliver (nearly flat) may find corners far off along its line inside it by rounding:
    // walk the whole ring for it, as for a small ring.
    const glm::vec2 ab = b - a, bc = c - b, ca = a - c;
    const float longest = std::max({glm::dot(ab, ab), glm::dot(bc, bc), glm::dot(ca, ca)});
    if (!grid.Usable() || Cross(a, b, c) < 1e-3f * longest) {
      for (std::size_t j = next[next[i]]; j != prev[i]; j = next[j])
        if (blocks(j)) return false;
      return true;
    }
    return !grid.AnyIn(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)), blocks);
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
