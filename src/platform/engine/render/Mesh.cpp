/*
 * Checks and measures meshes, and appends the builder's shapes to the mesh it is filling. Boxes
 * are made of quads, and prisms of polygons that are fanned into triangles. Triangle and Quad add
 * fresh vertices, then indices counted from the old vertex count, so earlier faces stay untouched.
 */
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshBuilder.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

// An empty mesh passes, since no index can then be out of range.
bool Mesh::Valid() const {
  if (normals.size() != positions.size() || indices.size() % 3 != 0) return false;
  return std::all_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i < positions.size(); });
}

glm::vec3 Mesh::BoundsMin() const {
  if (positions.empty()) return glm::vec3(0.0f);
  // Starts from a real corner, not zero, so a mesh far from the origin does not get a box
  // stretched to reach it.
  glm::vec3 m = positions.front();
  for (const glm::vec3& p : positions) m = glm::min(m, p);
  return m;
}

glm::vec3 Mesh::BoundsMax() const {
  if (positions.empty()) return glm::vec3(0.0f);
  glm::vec3 m = positions.front();
  for (const glm::vec3& p : positions) m = glm::max(m, p);
  return m;
}

void MeshBuilder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& normal) {
  const auto base = static_cast<std::uint32_t>(m_Mesh.positions.size());
  for (const glm::vec3* p : {&a, &b, &c}) {
    m_Mesh.positions.push_back(*p);
    m_Mesh.normals.push_back(normal);
  }
  m_Mesh.indices.insert(m_Mesh.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // Corners in a line give a zero cross product; up stands in, as dividing by zero would put NaN
  // in the normals.
  Triangle(a, b, c, len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f));
}

void MeshBuilder::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
  // Sums the area-weighted normals of both halves, so a bent quad gets one normal that leans to
  // its larger half.
  glm::vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
  const float len = glm::length(n);
  n = len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
  const auto base = static_cast<std::uint32_t>(m_Mesh.positions.size());
  for (const glm::vec3* p : {&a, &b, &c, &d}) {
    m_Mesh.positions.push_back(*p);
    m_Mesh.normals.push_back(n);
  }
  // The halves share the a to c diagonal: with base 4 they are 4, 5, 6 and 4, 6, 7.
  m_Mesh.indices.insert(m_Mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshBuilder::Box(const glm::vec3& lo, const glm::vec3& hi) {
  // The digits stand for x, y and z, 0 taking lo and 1 hi. Swapping lo and hi on one axis would
  // turn the faces inward.
  const glm::vec3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z}, p110{hi.x, hi.y, lo.z};
  const glm::vec3 p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z}, p111{hi.x, hi.y, hi.z};
  Quad(p001, p101, p111, p011);  // front (+z)
  Quad(p100, p000, p010, p110);  // back (-z)
  Quad(p101, p100, p110, p111);  // right (+x)
  Quad(p000, p001, p011, p010);  // left (-x)
  Quad(p011, p111, p110, p010);  // top (+y)
  Quad(p000, p100, p101, p001);  // bottom (-y)
}

void MeshBuilder::Polygon(const std::vector<glm::vec3>& convex, const glm::vec3& outward) {
  if (convex.size() < 3) return;
  glm::vec3 n(0.0f);
  for (std::size_t i = 1; i + 1 < convex.size(); ++i) n += glm::cross(convex[i] - convex[0], convex[i + 1] - convex[0]);
  // Flipping negates the normal and also swaps two corners of each triangle, so winding and normal
  // keep agreeing.
  const bool flip = glm::dot(n, outward) < 0.0f;
  const float len = glm::length(n);
  const glm::vec3 normal = len > 0.0f ? (flip ? -n : n) / len : glm::vec3(0.0f, 1.0f, 0.0f);
  for (std::size_t i = 1; i + 1 < convex.size(); ++i) {
    if (flip)
      Triangle(convex[0], convex[i + 1], convex[i], normal);
    else
      Triangle(convex[0], convex[i], convex[i + 1], normal);
  }
}

void MeshBuilder::ExtrudeAcrossX(const std::vector<glm::vec2>& profile, float centerX, float halfWidth) {
  if (profile.size() < 3) return;
  glm::vec2 centre(0.0f);
  for (const glm::vec2& p : profile) centre += p;
  centre /= static_cast<float>(profile.size());
  const float left = centerX - halfWidth, right = centerX + halfWidth;
  std::vector<glm::vec3> capL, capR;
  for (const glm::vec2& p : profile) {
    capL.emplace_back(left, p.y, p.x);
    capR.emplace_back(right, p.y, p.x);
  }
  Polygon(capL, {-1.0f, 0.0f, 0.0f});
  Polygon(capR, {1.0f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const glm::vec2 a = profile[i], b = profile[(i + 1) % profile.size()];
    // The centre lies inside a convex profile, so this points outward: for corners (0,0), (2,0),
    // (2,1), (0,1) the edge at z = 2 gives (2,0.5) - (1,0.5) = (1,0), which is +z.
    const glm::vec2 mid = (a + b) * 0.5f - centre;
    Polygon({{left, a.y, a.x}, {right, a.y, a.x}, {right, b.y, b.x}, {left, b.y, b.x}}, {0.0f, mid.y, mid.x});
  }
}

}  // namespace engine
