/*
 * Renders a world in fixed steps: clear, optional backdrop, lit meshes, then flattened shadows
 * blended over the result. One shader program serves both mesh passes, switched by uShadowOn. Draw
 * fetches vertex data through Upload, which fills a cache keyed by mesh address, and DropUnused
 * sweeps that cache now and then. The constructor, Draw and the destructor all make OpenGL calls,
 * so each needs the same context current.
 */
#include "platform/window/detail/SceneRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/window/detail/Gl.h"
#include "platform/window/detail/ShaderProgram.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <string>
#include <vector>

namespace window::detail {
namespace {

// uShadow is read only while uShadowOn is set, so Draw can leave it alone until the shadow pass.
// The flattening happens in world space, after the model matrix, which is why one matrix serves
// all casters.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uShadow;   // flattens onto the ground along the light when uShadowOn
uniform int uShadowOn;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  if (uShadowOn != 0) world = uShadow * world;
  vWorld = world.xyz / world.w;
  vNormal = mat3(uModel) * aNormal;
  gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// The sky term runs from 0.6 for a normal pointing down to 1.0 for one pointing up. Haze stops at
// 85%, so the farthest surface keeps 15% of its own colour. With the range Draw sets for a far
// plane of 1000 (250 to 1000), a point 625 away has a haze of 0.5 and takes 42.5% of the fog
// colour.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform float uSmoothness;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uEye;
uniform vec3 uFog;
uniform vec2 uFogRange;
uniform int uShadowOn;
out vec4 fragColor;
void main() {
  if (uShadowOn != 0) { fragColor = vec4(0.0, 0.0, 0.0, 0.35); return; }
  vec3 n = normalize(vNormal);
  vec3 toLight = -normalize(uLightDir);
  vec3 toEye = normalize(uEye - vWorld);
  if (dot(n, toEye) < 0.0) n = -n;  // thin parts seen from behind
  float diffuse = max(dot(n, toLight), 0.0);
  // Sky light from above, a little ground bounce from below.
  float sky = mix(0.6, 1.0, n.y * 0.5 + 0.5);
  vec3 base = uColor.rgb;
  vec3 colour = base * (uAmbient * sky + diffuse * uLightColor * (1.0 - uAmbient));
  if (uSmoothness > 0.0) {  // matte surfaces (most of the ground) skip the highlight
    float shininess = mix(4.0, 96.0, uSmoothness);
    vec3 halfway = normalize(toLight + toEye);
    float spec = pow(max(dot(n, halfway), 0.0), shininess) * uSmoothness * step(0.0, dot(n, toLight));
    colour += uLightColor * spec * 0.6;
  }
  float d = length(uEye - vWorld);
  float haze = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  colour = mix(colour, uFog, haze * 0.85);
  fragColor = vec4(colour, uColor.a);
}
)";

// Projects points onto the plane y = height along `dir` (which must point down).
glm::mat4 FlattenAlong(const glm::vec3& dir, float height) {
  // p' = p - dir * (p.y - height) / dir.y
  glm::mat4 m(1.0f);
  // glm indexes by column first, so m[1] is what each unit of height adds and m[3] is the constant
  // part. With dir (0.6, -0.8, 0) and height 0.1, the point (0, 2.1, 0) gets x = 0.75 * 2.1 -
  // 0.075 = 1.5 and lands on (1.5, 0.1, 0). A dir.y of 0 would divide by zero; Draw keeps such
  // lights out.
  m[1][0] = -dir.x / dir.y;
  m[1][1] = 0.0f;
  m[1][2] = -dir.z / dir.y;
  m[3][0] = dir.x / dir.y * height;
  m[3][1] = height;
  m[3][2] = dir.z / dir.y * height;
  return m;
}

}  // namespace

// When the program does not build, m_Program stays 0: Ok() answers false and Draw does no more
// than clear the screen.
SceneRenderer::SceneRenderer() {
  const GLuint program = BuildProgram(kVertex, kFragment, "scene");
  if (!program) return;
  m_Program = program;
  m_Model = glGetUniformLocation(program, "uModel");
  m_ViewProj = glGetUniformLocation(program, "uViewProj");
  m_Color = glGetUniformLocation(program, "uColor");
  m_Smooth = glGetUniformLocation(program, "uSmoothness");
  m_LightDir = glGetUniformLocation(program, "uLightDir");
  m_LightColor = glGetUniformLocation(program, "uLightColor");
  m_Ambient = glGetUniformLocation(program, "uAmbient");
  m_Eye = glGetUniformLocation(program, "uEye");
  m_Fog = glGetUniformLocation(program, "uFog");
  m_FogRange = glGetUniformLocation(program, "uFogRange");
  m_Shadow = glGetUniformLocation(program, "uShadowOn");
}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, gpu] : m_Meshes) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ebo);
  }
  if (m_Program) glDeleteProgram(m_Program);
}

// Answers the GPU copy of a mesh, making it on first use. The address alone is no proof of
// identity, since a new mesh can be allocated where a freed one was; the weak pointer tells the
// two apart. A live mesh is not uploaded again, so changes made to it in place do not reach the
// screen. The reference stays valid while other meshes are added, until this entry is erased.
const SceneRenderer::GpuMesh& SceneRenderer::Upload(const engine::SharedMesh& mesh) {
  auto it = m_Meshes.find(mesh.get());
  if (it != m_Meshes.end() && !it->second.source.expired()) return it->second;
  if (it != m_Meshes.end()) {  // a new mesh at a freed one's address
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ebo);
    m_Meshes.erase(it);
  }
  GpuMesh gpu;
  gpu.source = mesh;
  gpu.count = static_cast<int>(mesh->indices.size());
  std::vector<float> interleaved;
  interleaved.reserve(mesh->positions.size() * 6);
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    const glm::vec3& p = mesh->positions[i];
    // A mesh with fewer normals than positions gets straight-up normals for the rest, so each
    // vertex still fills its six floats.
    const glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  glGenVertexArrays(1, &gpu.vao);
  glBindVertexArray(gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &gpu.ebo);
  // The vertex array records the element buffer bound while it is itself bound. That is why it is
  // bound first, and why Draw later needs to bind nothing but the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  // A vertex takes 24 bytes: the position at byte 0 and the normal at byte 12.
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  return m_Meshes[mesh.get()] = gpu;
}

// Frees the GPU copies of meshes that no longer exist. The cache holds weak pointers only, so it
// never keeps a mesh alive itself.
void SceneRenderer::DropUnused() {
  for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = m_Meshes.erase(it);
    } else {
      ++it;
    }
  }
}

// Draws one frame into the bound framebuffer. Without a camera or a program it returns after the
// clear, and such frames do not count toward the cache sweep.
void SceneRenderer::Draw(engine::World& world, int width, int height, const std::function<void()>& backdrop) {
  glViewport(0, 0, width, height);
  const engine::Camera* camera = engine::Camera::MainOf(world);
  if (!camera || !m_Program) {
    glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const engine::Color sky = camera->backgroundColor;
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (backdrop) backdrop();
  // The backdrop may have changed the viewport or other state, so everything the meshes rely on is
  // set after it has run.
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the camera's view is mirrored (Camera.h)
  glDisable(GL_BLEND);

  // A window of height 0 would divide by zero, so it gets a square aspect.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  const glm::mat4 viewProj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
  const glm::vec3 eye = camera->transform().position();
  glm::vec3 lightDir(0.3f, -1.0f, 0.2f);
  glm::vec3 lightColor(1.0f);
  float ambient = 0.4f;
  bool shadows = false;
  if (const engine::Light* light = engine::Light::MainOf(world)) {
    lightDir = light->direction();
    lightColor = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
    ambient = light->ambientIntensity;
    // Shadows need a light that clearly points down. FlattenAlong divides by the y part, and a
    // unit direction with y at -0.1 already shifts a shadow about 10 units sideways for each unit
    // of height.
    shadows = light->ShadowsOn() && lightDir.y < -0.1f;
  }
  lightDir = glm::normalize(lightDir);

  glUseProgram(m_Program);
  glUniformMatrix4fv(m_ViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(m_LightDir, 1, glm::value_ptr(lightDir));
  glUniform3fv(m_LightColor, 1, glm::value_ptr(lightColor));
  glUniform1f(m_Ambient, ambient);
  glUniform3fv(m_Eye, 1, glm::value_ptr(eye));
  // Fog takes the clear colour, so distant meshes fade toward the background behind them.
  glUniform3f(m_Fog, sky.r, sky.g, sky.b);
  const float farPlane = camera->farClipPlane;
  glUniform2f(m_FogRange, farPlane * 0.25f, farPlane);
  glUniform1i(m_Shadow, 0);

  std::vector<const engine::MeshRenderer*> casters;
  for (const engine::MeshRenderer* r : world.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->indices.empty()) continue;
    const GpuMesh& gpu = Upload(r->mesh);
    const glm::mat4 model = r->transform().localToWorldMatrix();
    glUniformMatrix4fv(m_Model, 1, GL_FALSE, glm::value_ptr(model));
    const engine::Color color = r->material.color();
    glUniform4f(m_Color, color.r, color.g, color.b, color.a);
    glUniform1f(m_Smooth, r->material.smoothness());
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr);
    if (shadows && r->castShadows) casters.push_back(r);
  }

  if (!casters.empty()) {
    // Flat shadows just above the highest ground layer; the stencil lets each pixel darken once.
    glEnable(GL_BLEND);
    // The shadow colour has an alpha of 0.35, so one layer leaves 65% of the ground's light. Two
    // overlapping layers would leave about 42%, which the stencil test prevents.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_STENCIL_TEST);
    // The clear at the start of the frame leaves the stencil alone, so the marks of the last
    // frame's shadows go here.
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    // The count rises only where the depth test passes too, so a shadow hidden behind a nearer
    // mesh does not mark the pixel.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    // Flattening can turn a triangle's winding either way, so culling would punch holes in the
    // shadows of open meshes.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUniform1i(m_Shadow, 1);
    const glm::mat4 flatten = FlattenAlong(lightDir, 0.1f);
    glUniformMatrix4fv(glGetUniformLocation(m_Program, "uShadow"), 1, GL_FALSE, glm::value_ptr(flatten));
    for (const engine::MeshRenderer* r : casters) {
      // The first pass uploaded this mesh and its renderer still holds it, so this is a lookup
      // only.
      const GpuMesh& gpu = Upload(r->mesh);
      const glm::mat4 model = r->transform().localToWorldMatrix();
      glUniformMatrix4fv(m_Model, 1, GL_FALSE, glm::value_ptr(model));
      glBindVertexArray(gpu.vao);
      glDrawElements(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr);
    }
    glUniform1i(m_Shadow, 0);
    // Clearing the depth buffer obeys this mask too: left off, the next frame would start with
    // this frame's depths.
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  // Winding, culling and depth testing go back to OpenGL's defaults for whatever draws next.
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  // Looking through the whole cache is spread out to once in 120 drawn frames, so a dead mesh's
  // buffers can linger that long.
  if (++m_FramesSinceSweep >= 120) {
    m_FramesSinceSweep = 0;
    DropUnused();
  }
}

}  // namespace window::detail
