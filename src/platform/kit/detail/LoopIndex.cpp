/*
 * The constructor copies the loop, measures its height and mean edge length, and files each edge
 * under the bands its height range touches. Contains then counts crossings in the point's band
 * alone. Both use Band, so an edge that spans the point's height is sure to be in the band
 * searched. A loop of fewer than three points gets no bands and contains nothing.
 */
#include "platform/kit/detail/LoopIndex.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kit::detail {

LoopIndex::LoopIndex(const Polyline& loop) : m_Loop(loop) {
  const std::size_t n = m_Loop.size();
  if (n < 3) return;
  float minY = m_Loop[0].y, maxY = m_Loop[0].y;
  double length = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    minY = std::min(minY, m_Loop[i].y);
    maxY = std::max(maxY, m_Loop[i].y);
    length += static_cast<double>(glm::length(m_Loop[(i + 1) % n] - m_Loop[i]));
  }
  // Bands about as high as two edges are long, and never more bands than edges.
  const float span = std::max(maxY - minY, 1e-3f);
  // 100 edges of 5 m give bands 2 * 500 / 100 = 10 high, so a loop 200 high gets 21 of them.
  const float height = std::max(static_cast<float>(2.0 * length / static_cast<double>(n)), span / static_cast<float>(n));
  m_MinY = minY;
  m_BandHeight = std::max(height, 1e-3f);
  m_Bands.resize(static_cast<std::size_t>(std::floor((maxY - minY) / m_BandHeight)) + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 a = m_Loop[i], b = m_Loop[(i + 1) % n];
    const int lo = Band(std::min(a.y, b.y)), hi = Band(std::max(a.y, b.y));
    for (int band = lo; band <= hi; ++band) m_Bands[static_cast<std::size_t>(band)].push_back(static_cast<int>(i));
  }
}

int LoopIndex::Band(float y) const {
  const float band = std::floor((y - m_MinY) / m_BandHeight);
  // The negated test also sends a NaN to band 0, before it can reach the integer cast.
  if (!(band >= 0.0f)) return 0;
  return std::min(static_cast<int>(band), std::max(static_cast<int>(m_Bands.size()) - 1, 0));
}

bool LoopIndex::Contains(glm::vec2 p) const {
  if (m_Bands.empty()) return false;
  if (p.y < m_MinY || p.y > m_MinY + m_BandHeight * static_cast<float>(m_Bands.size())) return false;
  // The same crossing rule as PointInPolygon, over this band's edges only.
  bool inside = false;
  const std::size_t n = m_Loop.size();
  for (int i : m_Bands[static_cast<std::size_t>(Band(p.y))]) {
    const glm::vec2 a = m_Loop[static_cast<std::size_t>(i)], b = m_Loop[(static_cast<std::size_t>(i) + 1) % n];
    // The first test also rules out level edges, so the division never meets a zero height
    // difference.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace kit::detail
