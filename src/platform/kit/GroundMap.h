#pragma once
// Which ground (physics layer) lies under a point of the track: road, grass, braking ground.
//
// Built once from a track's ground areas into a raster of 1 m cells, so a wheel's ground is one
// array read per physics step. Later areas lie on top of earlier ones; points outside every area
// (and outside the raster) are on the default layer. Layer names are turned into layer numbers
// by the caller's function (the engine's layer names); an unknown name is logged and read as
// the default layer.

#include "platform/kit/TrackData.h"

#include <glm/vec3.hpp>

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

  int LayerAt(glm::vec3 worldPosition) const;
  int DefaultLayer() const { return m_Default; }

 private:
  void Fill(const std::vector<glm::vec2>& polygon, std::uint8_t layer);

  float m_Cell = 1.0f;
  glm::vec2 m_Min{0.0f};
  int m_Width = 0;
  int m_Height = 0;
  int m_Default = 0;
  std::vector<std::uint8_t> m_Cells;
};

}  // namespace kit
