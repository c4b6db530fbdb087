/*
 * Picks a cell size and files each added segment, by index, under the cells it passes through.
 */
#include "platform/kit/detail/SegmentGrid.h"

namespace kit::detail {

float SegmentGrid::CellSizeFor(double totalLength, std::size_t count) {
  if (count == 0) return 8.0f;
  const double size = 2.0 * totalLength / static_cast<double>(count);
  return static_cast<float>(std::clamp(size, 0.25, 16.0));
}

int SegmentGrid::Add(glm::vec2 a, glm::vec2 b, int id) {
  const int index = static_cast<int>(m_Segments.size());
  m_Segments.push_back({a, b, id});
  // Visit raises its stamp before comparing, so 0 marks a segment as not yet seen.
  m_Seen.push_back(0);
  ForCells(a, b, 0.0f, [&](long long key) { m_Cells[key].push_back(index); });
  return index;
}

}  // namespace kit::detail
