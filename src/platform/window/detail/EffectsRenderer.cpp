/*
 * Turns shadow projectors, trails and particles into one list of world-space triangles and draws
 * it in three ranges, one shader mode each. The Add helpers append to the shared vertex vector,
 * and Draw notes its size after each kind, so the order of appending fixes both the ranges and the
 * drawing order. The constructor builds the program and vertex layout once; if the program fails,
 * Draw leaves the counts at zero and returns.
 */
#include "platform/window/detail/EffectsRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/ShadowProjector.h"
#include "platform/engine/render/TrailRenderer.h"
#include "platform/window/detail/Gl.h"
#include "platform/window/detail/ShaderProgram.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace window::detail {
namespace {

// The attribute locations must match the ones the constructor sets up. Positions are already in
// world space, so there is no model matrix.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aCorner;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vCorner;
void main() {
  vColor = aColor;
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Mode 0: flat (trails); 1: a soft round puff (particles); 2: a soft ellipse (blob shadows),
// fading over the outer `uSoftness` of its radius.
const char* kFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vCorner;
uniform int uMode;
uniform float uSoftness;
out vec4 fragColor;
void main() {
  float a = vColor.a;
  if (uMode != 0) {
    float r = length(vCorner);
    if (r >= 1.0) discard;
    float edge = uMode == 1 ? 0.6 : clamp(uSoftness, 0.01, 1.0);
    a *= 1.0 - smoothstep(1.0 - edge, 1.0, r);
  }
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

using Vertex = EffectsRenderer::Vertex;

void Push(std::vector<Vertex>& out, const glm::vec3& p, const glm::vec4& c, float u, float v) {
  out.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v});
}

// Two triangles: centre ± a ± b, with corners (-1..1, -1..1).
void Quad(std::vector<Vertex>& out, const glm::vec3& centre, const glm::vec3& a, const glm::vec3& b,
          const glm::vec4& colour) {
  // The first digit is the side along a, the second the side along b: p10 is centre + a - b, with
  // corner (1, -1).
  const glm::vec3 p00 = centre - a - b, p10 = centre + a - b, p11 = centre + a + b, p01 = centre - a + b;
  Push(out, p00, colour, -1, -1);
  Push(out, p10, colour, 1, -1);
  Push(out, p11, colour, 1, 1);
  Push(out, p00, colour, -1, -1);
  Push(out, p11, colour, 1, 1);
  Push(out, p01, colour, -1, 1);
}

void AddShadows(const engine::World& world, std::vector<Vertex>& out, int& count, float& softness) {
  for (const engine::ShadowProjector* s : world.FindObjectsOfType<engine::ShadowProjector>()) {
    if (!s->isActiveAndEnabled()) continue;
    const glm::vec3 forward = s->GroundForward();
    // Forward turned a quarter within the ground plane: (0, 0, 1) gives (1, 0, 0). Size holds full
    // extents, hence the halves below.
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    Quad(out, s->GroundCentre(), right * (0.5f * s->size.x), forward * (0.5f * s->size.y),
         glm::vec4(0.0f, 0.0f, 0.0f, s->opacity));
    softness = s->softness;
    ++count;
  }
}

// Lays a flat strip through the points, six vertices per segment. Fewer than two points add
// nothing, so the caller does not count that trail.
void AddTrail(const engine::TrailRenderer& trail, std::vector<Vertex>& out) {
  const auto& points = trail.points();
  if (points.size() < 2) return;
  glm::vec3 lastAcross(0.0f);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const engine::TrailPoint& a = points[i];
    const engine::TrailPoint& b = points[i + 1];
    glm::vec3 along = b.position - a.position;
    // Dropping the height keeps the ribbon's width horizontal on a slope; the vertices still use
    // the points' own heights.
    along.y = 0.0f;
    const float length = glm::length(along);
    // Points that nearly coincide, or differ only in height, give no direction, and dividing by
    // their length would blow up. The last good direction is kept for the next segment.
    if (length < 1e-4f) continue;
    const glm::vec3 across = glm::vec3(along.z, 0.0f, -along.x) / length;
    // After the first segment, the starting edge is turned halfway towards the previous segment's
    // to soften the bend: (0, 0, 1) followed by (1, 0, 0) gives about (0.71, 0, 0.71).
    const glm::vec3 wa = (glm::length(lastAcross) > 0.0f ? glm::normalize(across + lastAcross) : across) *
                         (0.5f * trail.WidthOf(a));
    const glm::vec3 wb = across * (0.5f * trail.WidthOf(b));
    lastAcross = across;
    const glm::vec4 ca = trail.ColorOf(a), cb = trail.ColorOf(b);
    Push(out, a.position - wa, ca, 0, 0);
    Push(out, a.position + wa, ca, 0, 0);
    Push(out, b.position + wb, cb, 0, 0);
    Push(out, a.position - wa, ca, 0, 0);
    Push(out, b.position + wb, cb, 0, 0);
    Push(out, b.position - wb, cb, 0, 0);
  }
}

void AddParticles(const engine::ParticleSystem& system, const glm::vec3& right, const glm::vec3& up,
                  std::vector<Vertex>& out, int& count) {
  for (const engine::Particle& p : system.particles()) {
    const glm::vec4 colour = system.ColorOf(p);
    // Same threshold as the fragment shader's discard, so a particle too faint to show costs no
    // vertices and is not counted.
    if (colour.a <= 0.002f) continue;
    const float half = 0.5f * system.SizeOf(p);
    const float c = std::cos(p.spin), s = std::sin(p.spin);
    // Turns the camera's right and up by the spin within the screen plane, so the quad rotates but
    // still faces the camera.
    const glm::vec3 a = (right * c + up * s) * half;
    const glm::vec3 b = (up * c - right * s) * half;
    // A puff sits on the ground it rose from rather than half inside it.
    glm::vec3 centre = system.PositionOf(p);
    // Ground is taken as y = 0. A particle of size 0.4 at height -0.1 is first raised to 0, then
    // centred at 0.2; one in the air is lifted by half its size too.
    centre.y = std::max(centre.y, 0.0f) + half;
    Quad(out, centre, a, b, colour);
    ++count;
  }
}

}  // namespace

EffectsRenderer::EffectsRenderer() {
  const GLuint program = BuildProgram(kVertex, kFragment, "effects");
  if (!program) return;
  m_Program = program;
  m_ViewProj = glGetUniformLocation(program, "uViewProj");
  m_Mode = glGetUniformLocation(program, "uMode");
  m_Softness = glGetUniformLocation(program, "uSoftness");
  glGenVertexArrays(1, &m_Vao);
  glBindVertexArray(m_Vao);
  glGenBuffers(1, &m_Vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  // Stride and offsets come from Vertex itself, but the component counts 3, 4 and 2 must be
  // changed by hand with its fields.
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glBindVertexArray(0);
}

EffectsRenderer::~EffectsRenderer() {
  if (m_Vbo) glDeleteBuffers(1, &m_Vbo);
  if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
  if (m_Program) glDeleteProgram(m_Program);
}

// Grows the buffer to twice the need, so slowly rising counts do not reallocate each frame. 100
// quads are 600 vertices of 36 bytes, 21600 in all, and reserve 43200. The buffer never shrinks.
void EffectsRenderer::Upload(const std::vector<Vertex>& vertices) {
  glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
  const std::size_t bytes = vertices.size() * sizeof(Vertex);
  if (bytes > m_Capacity) {
    m_Capacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

void EffectsRenderer::DrawRange(int first, int count, int mode, float softness) {
  if (count <= 0) return;
  glUniform1i(m_Mode, mode);
  glUniform1f(m_Softness, softness);
  glDrawArrays(GL_TRIANGLES, first, count);
}

void EffectsRenderer::Draw(engine::World& world, int width, int height) {
  m_Counts = {};
  const engine::Camera* camera = engine::Camera::MainOf(world);
  if (!camera || !m_Program) return;
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  const glm::mat4 view = camera->ViewMatrix();
  const glm::mat4 viewProj = camera->ProjectionMatrix(aspect) * view;
  // The camera's right and up in world space: the rows of the view's rotation.
  const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
  // glm indexes the column first, so view[0][1], view[1][1], view[2][1] is the second row.
  const glm::vec3 up(view[0][1], view[1][1], view[2][1]);

  m_Vertices.clear();
  float softness = 0.45f;
  AddShadows(world, m_Vertices, m_Counts.shadows, softness);
  const int shadowEnd = static_cast<int>(m_Vertices.size());
  for (const engine::TrailRenderer* t : world.FindObjectsOfType<engine::TrailRenderer>()) {
    const std::size_t before = m_Vertices.size();
    AddTrail(*t, m_Vertices);
    if (m_Vertices.size() != before) ++m_Counts.trails;
  }
  const int trailEnd = static_cast<int>(m_Vertices.size());
  for (const engine::ParticleSystem* p : world.FindObjectsOfType<engine::ParticleSystem>())
    if (p->isActiveAndEnabled()) AddParticles(*p, right, up, m_Vertices, m_Counts.particles);
  const int end = static_cast<int>(m_Vertices.size());
  if (end == 0) return;

  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Without depth writes, overlapping soft quads blend instead of cutting each other off.
  glDepthMask(GL_FALSE);
  // Shadow and trail triangles are wound to face downwards, so back-face culling with OpenGL's
  // default winding would hide them from above.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m_Program);
  glUniformMatrix4fv(m_ViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(m_Vao);
  Upload(m_Vertices);
  // Marks on the ground win the depth test against the road they lie on.
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative values pull the fragments towards the viewer. Particles are drawn after the offset is
  // switched off.
  glPolygonOffset(-2.0f, -4.0f);
  DrawRange(0, shadowEnd, 2, softness);
  DrawRange(shadowEnd, trailEnd - shadowEnd, 0, 0.0f);
  glDisable(GL_POLYGON_OFFSET_FILL);
  DrawRange(trailEnd, end - trailEnd, 1, 0.0f);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  // Depth writes must come back on, since a later glClear of the depth buffer obeys this mask too.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace window::detail
