#pragma once
// Draws a World's render state with OpenGL 3.3: the main camera's view of every live mesh
// renderer, lit by the main light (diffuse, ambient and a highlight from "_Smoothness"),
// hazed toward the camera's clear colour with distance, and, when the light's shadows are on,
// flat shadows of the shadow-casting renderers on the ground. Without a main camera it clears
// to a dark grey (and draws no backdrop). Meshes are uploaded once and dropped when no renderer holds them any more.

#include "platform/engine/render/Mesh.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace engine {
class World;
}

namespace window::detail {

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool Ok() const { return m_Program != 0; }
  // `backdrop`, when given, draws after the clear and before the meshes (what stands on the
  // camera's far plane).
  void Draw(engine::World& world, int width, int height, const std::function<void()>& backdrop = {});
  std::size_t CachedMeshes() const { return m_Meshes.size(); }

 private:
  struct GpuMesh {
    std::weak_ptr<const engine::Mesh> source;
    unsigned vao = 0, vbo = 0, ebo = 0;
    int count = 0;
  };
  const GpuMesh& Upload(const engine::SharedMesh& mesh);
  void DropUnused();

  unsigned m_Program = 0;
  int m_Model = -1, m_ViewProj = -1, m_Color = -1, m_Smooth = -1, m_LightDir = -1, m_LightColor = -1,
      m_Ambient = -1, m_Eye = -1, m_Fog = -1, m_FogRange = -1, m_Shadow = -1;
  std::unordered_map<const engine::Mesh*, GpuMesh> m_Meshes;
  int m_FramesSinceSweep = 0;
};

}  // namespace window::detail
