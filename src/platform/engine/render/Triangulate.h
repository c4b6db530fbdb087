#pragma once
// Splits a simple polygon (no self-crossings, holes or repeated points needed) into triangles
// by ear clipping, for meshes of flat areas: a road, a lawn, a tyre stack's footprint.
//
// Contract: the answer holds index triples into `polygon`, counter-clockwise in the polygon's
// own 2D frame (x, y), whatever the order the polygon was given in; n points give n - 2
// triangles. Collinear points are kept. A polygon that is not simple still gives triangles
// (the clipping falls back to the best remaining corner) but they may overlap. Fewer than 3
// points give none. Cost: O(n²) in the number of points.

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace engine {

std::vector<std::uint32_t> Triangulate(const std::vector<glm::vec2>& polygon);

// Twice the signed area: positive for a counter-clockwise polygon.
float SignedArea2(const std::vector<glm::vec2>& polygon);

}  // namespace engine
