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

// The same for a polygon with holes (each a simple polygon inside it, holes apart): the
// triangles cover the polygon less the holes. Indices run over the outline's points, then
// each hole's in turn. Each hole is joined to the outline by a bridge to the nearest outline
// point it can see, and the joined ring is clipped as above, so the triangles stay in the band
// between outline and holes (a road around its infield) instead of spanning the holes.
std::vector<std::uint32_t> Triangulate(const std::vector<glm::vec2>& polygon,
                                       const std::vector<std::vector<glm::vec2>>& holes);

// Whether every point of `inner` lies inside `outer` (even-odd rule).
bool Contains(const std::vector<glm::vec2>& outer, const std::vector<glm::vec2>& inner);

// Twice the signed area: positive for a counter-clockwise polygon.
float SignedArea2(const std::vector<glm::vec2>& polygon);

}  // namespace engine
