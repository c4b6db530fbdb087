#pragma once
// engine::MeshBuilder: makes a Mesh from flat-shaded faces. Each face gets its own corners with
// the face's normal, which is what hard-edged shapes (boxes, walls, kerbs) want.
//
// Faces are given counter-clockwise as seen from their front (the side the normal points to).

#include "platform/engine/render/Mesh.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name = {}) { m_Mesh.name = std::move(name); }

  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
  // A box between two corners, all six faces outward.
  void Box(const glm::vec3& min, const glm::vec3& max);
  // A convex polygon, fanned from its first corner; its winding is turned so that its normal
  // points to the `outward` side.
  void Polygon(const std::vector<glm::vec3>& convex, const glm::vec3& outward);
  // A prism across x (from -halfWidth to +halfWidth at `centerX`) of a convex profile given as
  // (z, y) points in either order: both caps and the band around, all facing outward.
  void ExtrudeAcrossX(const std::vector<glm::vec2>& profileZY, float centerX, float halfWidth);
  // A triangle with the given normal for all three corners (smooth or flat as the caller wants).
  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& normal);

  std::size_t VertexCount() const { return m_Mesh.positions.size(); }
  Mesh Build() && { return std::move(m_Mesh); }
  SharedMesh Share() && { return std::make_shared<const Mesh>(std::move(m_Mesh)); }

 private:
  Mesh m_Mesh;
};

}  // namespace engine
