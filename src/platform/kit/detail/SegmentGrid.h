#pragma once
// A uniform grid over segments, so that "does this segment hit any wall" and "what is near this
// point" look at a handful of segments instead of all of them.

#include <glm/vec2.hpp>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace kit::detail {

class SegmentGrid {
 public:
  explicit SegmentGrid(float cellSize = 8.0f) : m_CellSize(cellSize) {}

  // Adds the segment ab with a caller's id; returns its index.
  std::size_t Add(glm::vec2 a, glm::vec2 b, std::size_t id);

  // Calls visit(index) once for each segment whose cells the box around ab (grown by margin)
  // touches. Stops early when visit returns true (visit: bool(std::size_t)); returns whether it did.
  // A template, so the track checks' many calls pass their lambdas without wrapping them.
  template <class Visitor>
  bool Visit(glm::vec2 a, glm::vec2 b, float margin, Visitor&& visit) const {
    ++m_Stamp;
    const int x0 = Cell(std::min(a.x, b.x) - margin), x1 = Cell(std::max(a.x, b.x) + margin);
    const int y0 = Cell(std::min(a.y, b.y) - margin), y1 = Cell(std::max(a.y, b.y) + margin);
    for (int x = x0; x <= x1; ++x) {
      for (int y = y0; y <= y1; ++y) {
        auto it = m_Cells.find(Key(x, y));
        if (it == m_Cells.end()) continue;
        for (std::size_t index : it->second) {
          if (m_Seen[index] == m_Stamp) continue;
          m_Seen[index] = m_Stamp;
          if (visit(index)) return true;
        }
      }
    }
    return false;
  }

  struct Segment {
    glm::vec2 a, b;
    std::size_t id;
  };
  const Segment& At(std::size_t index) const { return m_Segments[index]; }
  std::size_t Count() const { return m_Segments.size(); }

 private:
  long long Key(int x, int y) const { return (static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y); }
  int Cell(float v) const;

  float m_CellSize;
  std::vector<Segment> m_Segments;
  std::unordered_map<long long, std::vector<std::size_t>> m_Cells;
  mutable std::vector<int> m_Seen;  // visit stamps, to report each segment once
  mutable int m_Stamp = 0;
};

}  // namespace kit::detail
