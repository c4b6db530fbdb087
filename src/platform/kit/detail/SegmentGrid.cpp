#include "platform/kit/detail/SegmentGrid.h"

#include <algorithm>
#include <cmath>

namespace kit::detail {

int SegmentGrid::Cell(float v) const { return static_cast<int>(std::floor(v / m_CellSize)); }

std::size_t SegmentGrid::Add(glm::vec2 a, glm::vec2 b, std::size_t id) {
  const std::size_t index = m_Segments.size();
  m_Segments.push_back({a, b, id});
  m_Seen.push_back(0);
  const int x0 = Cell(std::min(a.x, b.x)), x1 = Cell(std::max(a.x, b.x));
  const int y0 = Cell(std::min(a.y, b.y)), y1 = Cell(std::max(a.y, b.y));
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) m_Cells[Key(x, y)].push_back(index);
  return index;
}

}  // namespace kit::detail
