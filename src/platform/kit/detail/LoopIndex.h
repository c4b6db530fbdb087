#pragma once
// Point-in-loop tests for loops of many points: the loop's edges are filed into horizontal
// bands, so a test casts its ray only against the edges of the band the point lies in. The same
// even-odd rule as PointInPolygon, in time near the number of edges per band instead of all of
// them.

#include "platform/kit/detail/PlanarGeometry.h"

#include <vector>

namespace kit::detail {

class LoopIndex {
 public:
  explicit LoopIndex(const Polyline& loop);

  bool Contains(glm::vec2 p) const;

 private:
  int Band(float y) const;

  Polyline m_Loop;
  float m_MinY = 0.0f;
  float m_BandHeight = 1.0f;
  std::vector<std::vector<int>> m_Bands;  // edge i runs from point i to the next
};

}  // namespace kit::detail
