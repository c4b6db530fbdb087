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

// Scanline fill at cell centres with the even-odd rule. An edge crosses the rows whose centre
// lies between its ends; the edges are taken up at the first row they may cross and dropped
// after the last, so each row tests only the edges near it instead of the whole polygon. The
// row range is a little wider than the edge, and the exact test below decides, so the raster
// is the same as testing every edge on every row.
void GroundMap::Fill(const std::vector<glm::vec2>& polygon, std::uint8_t layer) {
  const std::size_t n = polygon.size();
  if (n < 3 || m_Height <= 0) return;
  struct Edge {
    glm::vec2 a, b;
    int first, last;  // rows it may cross
  };
  std::vector<Edge> edges;
  edges.reserve(n);
  const auto row = [this](float z) { return (z - m_Min.y) / m_Cell - 0.5f; };
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec2 a = polygon[i], b = polygon[j];
    const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    const float first = std::max(std::floor(row(lo)) - 1.0f, 0.0f);
    const float last = std::min(std::ceil(row(hi)) + 1.0f, static_cast<float>(m_Height - 1));
    if (first <= last) edges.push_back({a, b, static_cast<int>(first), static_cast<int>(last)});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.first < y.first; });
  std::vector<const Edge*> active;
  std::vector<float> crossings;
  std::size_t next = 0;
  for (int r = edges.empty() ? m_Height : edges.front().first; r < m_Height && (next < edges.size() || !active.empty());
       ++r) {
    while (next < edges.size() && edges[next].first <= r) active.push_back(&edges[next++]);
    std::erase_if(active, [r](const Edge* e) { return e->last < r; });
    const float z = m_Min.y + (float(r) + 0.5f) * m_Cell;
    crossings.clear();
    for (const Edge* e : active) {
      const glm::vec2 a = e->a, b = e->b;
      if ((a.y > z) != (b.y > z)) crossings.push_back(a.x + (z - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const int c0 = std::max(0, static_cast<int>(std::ceil((crossings[k] - m_Min.x) / m_Cell - 0.5f)));
      const int c1 = std::min(m_Width - 1, static_cast<int>(std::floor((crossings[k + 1] - m_Min.x) / m_Cell - 0.5f)));
      for (int c = c0; c <= c1; ++c) m_Cells[Index(c, r)] = layer;
    }
  }
}

}  // namespace kit
