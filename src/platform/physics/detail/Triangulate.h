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
// Drops the points of a line (or closed loop) that lie within tolerance of the simplified
// line (Douglas-Peucker); the ends of an open line always stay.
std::vector<glm::vec2> SimplifyLine(const std::vector<glm::vec2>& points, float tolerance, bool loop);

}  // namespace physics::detail
