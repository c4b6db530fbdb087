#pragma once
// Splits a simple polygon (no self-crossings, either winding) into triangles by ear clipping.
// Returns counter-clockwise triangles; empty when the polygon is degenerate.

#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace physics::detail {

using Triangle = std::array<glm::vec2, 3>;

std::vector<Triangle> Triangulate(const std::vector<glm::vec2>& polygon);
bool IsConvex(const std::vector<glm::vec2>& polygon);
float SignedArea(const std::vector<glm::vec2>& polygon);

}  // namespace physics::detail
