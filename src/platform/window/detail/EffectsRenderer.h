#pragma once
// Draws a World's effects over its scene with OpenGL 3.3, in the main camera's view and against
// the depth the scene left: the blob shadows of active shadow projectors (soft ellipses on the
// ground), the trails of trail renderers on active objects (flat ribbons, fading with their
// points' age), then the live particles of active, enabled particle systems (soft round quads
// facing the camera). All are alpha-blended without writing depth, in one buffer rebuilt each
// frame and drawn with one call per kind.

#include <vector>

namespace engine {
class World;
}

namespace window::detail {

class EffectsRenderer {
 public:
  EffectsRenderer();
  ~EffectsRenderer();
  EffectsRenderer(const EffectsRenderer&) = delete;
  EffectsRenderer& operator=(const EffectsRenderer&) = delete;

  bool Ok() const { return m_Program != 0; }
  void Draw(engine::World& world, int width, int height);

  // What the last Draw drew, for tests and the frame benchmark.
  struct Counts {
    int shadows = 0;
    int trails = 0;
    int particles = 0;
  };
  const Counts& LastCounts() const { return m_Counts; }

  struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;  // -1..1 across the quad, for the soft edge
  };

 private:
  void Upload(const std::vector<Vertex>& vertices);
  void DrawRange(int first, int count, int mode, float softness);

  unsigned m_Program = 0, m_Vao = 0, m_Vbo = 0;
  int m_ViewProj = -1, m_Mode = -1, m_Softness = -1;
  std::size_t m_Capacity = 0;
  std::vector<Vertex> m_Vertices;
  Counts m_Counts;
};

}  // namespace window::detail
