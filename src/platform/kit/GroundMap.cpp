#include "platform/kit/GroundMap.h"

#include "platform/engine/Log.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {
namespace {

int Resolve(const GroundMap::LayerOf& layerOf, const std::string& name, int fallback, const std::string& scene) {
  const int layer = layerOf ? layerOf(name) : -1;
  if (layer >= 0 && layer < 32) return layer;
  engine::Log::Error("Track {0}: unknown ground layer \"{1}\"", scene, name);
  return fallback;
}

}  // namespace

GroundMap::GroundMap(const TrackData& track, const LayerOf& layerOf, float cellSize) : m_Cell(cellSize) {
  m_Default = Resolve(layerOf, track.DefaultGroundLayer, 0, track.SceneName);
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const auto& area : track.GroundAreas)
    for (auto p : area.Polygon) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  if (track.GroundAreas.empty() || !(hi.x > lo.x) || !(hi.y > lo.y)) return;
  // Keep the raster to a few million cells whatever the file says.
  constexpr float kMaxCells = 4.0e6f;
  const float extent = (hi.x - lo.x + 2.0f * m_Cell) * (hi.y - lo.y + 2.0f * m_Cell);
  if (extent / (m_Cell * m_Cell) > kMaxCells) m_Cell = std::sqrt(extent / kMaxCells);
  m_Min = lo - glm::vec2(m_Cell);
  m_Width = static_cast<int>(std::ceil((hi.x - lo.x) / m_Cell)) + 2;
  m_Height = static_cast<int>(std::ceil((hi.y - lo.y) / m_Cell)) + 2;
  m_TilesPerRow = (m_Width + kTileMask) >> kTileShift;
  const int tileRows = (m_Height + kTileMask) >> kTileShift;
  m_Cells.assign(static_cast<std::size_t>(m_TilesPerRow) * static_cast<std::size_t>(tileRows) << (2 * kTileShift),
                 static_cast<std::uint8_t>(m_Default));
  for (const auto& area : track.GroundAreas)
    Fill(area.Polygon, static_cast<std::uint8_t>(Resolve(layerOf, area.Layer, m_Default, track.SceneName)));
}

// Scanline fill at cell centres with the even-odd rule.
void GroundMap::Fill(const std::vector<glm::vec2>& polygon, std::uint8_t layer) {
  const std::size_t n = polygon.size();
  if (n < 3) return;
  std::vector<float> crossings;
  for (int row = 0; row < m_Height; ++row) {
    const float z = m_Min.y + (float(row) + 0.5f) * m_Cell;
    crossings.clear();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const glm::vec2 a = polygon[i], b = polygon[j];
      if ((a.y > z) != (b.y > z)) crossings.push_back(a.x + (z - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const int c0 = std::max(0, static_cast<int>(std::ceil((crossings[k] - m_Min.x) / m_Cell - 0.5f)));
      const int c1 = std::min(m_Width - 1, static_cast<int>(std::floor((crossings[k + 1] - m_Min.x) / m_Cell - 0.5f)));
      for (int c = c0; c <= c1; ++c) m_Cells[Index(c, row)] = layer;
    }
  }
}

}  // namespace kit
