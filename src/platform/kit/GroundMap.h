#pragma once
// Which ground (physics layer) lies under a point of the track: road, grass, braking ground.
//
// Built once from a track's ground areas into a raster of 1 m cells, so a wheel's ground is one
// array read per physics step. The raster is stored in tiles of 8 x 8 cells, one cache line
// each: a car's four wheels mostly read the same line, and the same one for several steps.
// Later areas lie on top of earlier ones; points outside every area (and outside the raster)
// are on the default layer. Layer names are turned into layer numbers by the caller's function
// (the engine's layer names); an unknown name is logged and read as the default layer.

#include "platform/kit/TrackData.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

class GroundMap {
 public:
  using LayerOf = std::function<int(const std::string& name)>;  // < 0 for an unknown name

  GroundMap() = default;
  GroundMap(const TrackData& track, const LayerOf& layerOf, float cellSize = 1.0f);

  // Inline: every wheel of every car asks once per physics step.
  int LayerAt(glm::vec3 worldPosition) const {
    // Cell coordinates; the range check comes first, so truncating is the floor (and a NaN
    // position, failing every comparison, reads as the default).
    const float u = (worldPosition.x - m_Min.x) / m_Cell;
    const float v = (worldPosition.z - m_Min.y) / m_Cell;
    if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(m_Width) && v < static_cast<float>(m_Height)))
      return m_Default;
    return m_Cells[Index(static_cast<int>(u), static_cast<int>(v))];
  }
  int DefaultLayer() const { return m_Default; }

 private:
  static constexpr int kTileShift = 3;  // tiles of 8 x 8 cells
  static constexpr int kTileMask = (1 << kTileShift) - 1;

  // Where cell (column, row) is stored: its tile, then its place in the tile.
  std::size_t Index(int column, int row) const {
    const std::size_t tile = static_cast<std::size_t>(row >> kTileShift) * static_cast<std::size_t>(m_TilesPerRow) +
                             static_cast<std::size_t>(column >> kTileShift);
    return (tile << (2 * kTileShift)) + static_cast<std::size_t>(((row & kTileMask) << kTileShift) | (column & kTileMask));
  }
  void Fill(const std::vector<glm::vec2>& polygon, std::uint8_t layer);

  float m_Cell = 1.0f;
  glm::vec2 m_Min{0.0f};
  int m_Width = 0;
  int m_Height = 0;
  int m_TilesPerRow = 0;
  int m_Default = 0;
  std::vector<std::uint8_t> m_Cells;
};

}  // namespace kit
