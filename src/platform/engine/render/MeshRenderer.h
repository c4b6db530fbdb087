#pragma once
// engine::MeshRenderer: draws a shared Mesh at its object's transform with its own Material.
// Headless it is state; a front end draws every live, enabled renderer that has a mesh, seen
// by the main camera (Camera.h), lit by the directional light (Light.h).
//
// Contract:
// - `mesh` is shared between renderers (copies of a car share their body mesh); the material
//   is this renderer's own, so per-object properties ("_Color") stay per object.
// - castShadows: whether the object throws a shadow when shadows are on (Light::ShadowsOn).

#include "platform/engine/Component.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(SharedMesh mesh, Material material) : mesh(std::move(mesh)), material(std::move(material)) {}
  MeshRenderer(const MeshRenderer&) = default;

  SharedMesh mesh;
  Material material;
  bool castShadows = true;
};

}  // namespace engine
