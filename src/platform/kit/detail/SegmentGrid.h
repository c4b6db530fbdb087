#pragma once
// A uniform grid over segments, so that "does this segment hit any wall" looks at the handful of
// segments near it instead of all of them.
//
// Each segment is filed under the cells it passes through (not its bounding box), and a query
// walks the cells along its own segment, so a long diagonal costs its length in cells, not its
// area. Both are widened by a small tolerance, so two segments that meet on a cell edge still
// share a cell. The cell size should be near the mean segment length (CellSizeFor): with far
// smaller cells a segment fills many cells, with far larger ones a cell holds many segments.

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit::detail {

class SegmentGrid {
 public:
  explicit SegmentGrid(float cellSize = 8.0f) : m_CellSize(cellSize) {}

  // A cell size for segments of this total length and count: twice their mean length, kept
  // within [0.25, 16] metres.
  static float CellSizeFor(double totalLength, std::size_t count);

  // Adds the segment ab with a caller's id; returns its index.
  int Add(glm::vec2 a, glm::vec2 b, int id);

  // Calls visit(index) once for each segment filed in a cell that ab (widened by margin) passes
  // through. Stops early when visit returns true (visit: bool(int)); returns whether it did.
  // A template, so the track checks' many calls pass their lambdas without wrapping them.
  template <class Visitor>
  bool Visit(glm::vec2 a, glm::vec2 b, float margin, Visitor&& visit) const {
    ++m_Stamp;
    bool stopped = false;
    ForCells(a, b, margin, [&](long long key) {
      if (stopped) return;
      auto it = m_Cells.find(key);
      if (it == m_Cells.end()) return;
      for (int index : it->second) {
        if (m_Seen[static_cast<std::size_t>(index)] == m_Stamp) continue;
        m_Seen[static_cast<std::size_t>(index)] = m_Stamp;
        if (visit(index)) {
          stopped = true;
          return;
        }
      }
    });
    return stopped;
  }

  struct Segment {
    glm::vec2 a, b;
    int id;
  };
  const Segment& At(int index) const { return m_Segments[static_cast<std::size_t>(index)]; }
  int Count() const { return static_cast<int>(m_Segments.size()); }

 private:
  static long long Key(int x, int y) {
    return static_cast<long long>((static_cast<unsigned long long>(static_cast<unsigned>(x)) << 32) |
                                  static_cast<unsigned>(y));
  }
  int Cell(float v) const { return static_cast<int>(std::floor(v / m_CellSize)); }

  // Calls f(key) for each cell the segment ab passes through, column by column, widened by
  // margin plus a thousandth of a cell.
  template <class F>
  void ForCells(glm::vec2 a, glm::vec2 b, float margin, F&& f) const {
    const float eps = std::max(margin, m_CellSize * 1e-3f);
    if (a.x > b.x) std::swap(a, b);
    const float dx = b.x - a.x;
    const int c0 = Cell(a.x - eps), c1 = Cell(b.x + eps);
    for (int c = c0; c <= c1; ++c) {
      const float left = std::max(a.x, static_cast<float>(c) * m_CellSize - eps);
      const float right = std::min(b.x, static_cast<float>(c + 1) * m_CellSize + eps);
      float yl = a.y, yr = b.y;
      if (dx > 1e-6f) {
        yl = a.y + (b.y - a.y) * ((left - a.x) / dx);
        yr = a.y + (b.y - a.y) * ((right - a.x) / dx);
      }
      const int r0 = Cell(std::min(yl, yr) - eps), r1 = Cell(std::max(yl, yr) + eps);
      for (int r = r0; r <= r1; ++r) f(Key(c, r));
    }
  }

  float m_CellSize;
  std::vector<Segment> m_Segments;
  std::unordered_map<long long, std::vector<int>> m_Cells;
  mutable std::vector<int> m_Seen;  // visit stamps, to report each segment once
  mutable int m_Stamp = 0;
};

}  // namespace kit::detail
