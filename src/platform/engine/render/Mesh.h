#pragma once
// engine::Mesh: triangles that code builds (a car body, a road, a wall), shared by every
// renderer that draws them. A mesh is immutable once built: renderers hold it as
// std::shared_ptr<const Mesh>, so a front end may cache what it uploaded per mesh for as long
// as the mesh lives.
//
// Layout: one normal per position; indices are triangles, three per face, counter-clockwise
// seen from the side the normal points to. Positions are in the object's local space (metres,
// y up, +z forward).

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Mesh {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<std::uint32_t> indices;

  std::size_t TriangleCount() const { return indices.size() / 3; }
  // Every index names a position, there is one normal per position and whole triangles.
  bool Valid() const;
  // The smallest box around the positions (both zero for an empty mesh).
  glm::vec3 BoundsMin() const;
  glm::vec3 BoundsMax() const;
};

using SharedMesh = std::shared_ptr<const Mesh>;

}  // namespace engine
