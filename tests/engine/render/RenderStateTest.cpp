// The render state a front end draws: meshes built by code, triangulated areas, the main
// camera and where it sees a point, per-object materials and the light's shadow flag.

#include "engine/EngineFixture.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshBuilder.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Triangulate.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace {

using RenderStateTest = enginetest::EngineTest;

// Adds up the areas of the triangles and checks that each is counter-clockwise. With no negative
// areas to cancel out, an overlap inside the polygon pushes the sum above the expected area and a
// gap pulls it below.
float Area(const std::vector<glm::vec2>& pts, const std::vector<std::uint32_t>& tris) {
  float sum = 0.0f;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const glm::vec2 a = pts[tris[t]], b = pts[tris[t + 1]], c = pts[tris[t + 2]];
    // Twice the signed area. For (0,0), (2,0), (2,1) it is 2 * 1 - 0 * 2 = 2, so the triangle adds
    // 1.
    const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Zero is allowed, since collinear corners such as (0,0), (1,0), (2,0) may form a flat
    // triangle.
    EXPECT_GE(cross, 0.0f) << "triangle " << t / 3 << " is not counter-clockwise";
    sum += cross / 2.0f;
  }
  return sum;
}

TEST(Triangulate, ConcaveAndClockwisePolygonsCoverTheirAreaOnce) {
  // An L (area 3), a U with collinear points along its base (area 7), each also given clockwise.
  const std::vector<std::vector<glm::vec2>> shapes = {
      {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
  };
  // The L is 2 x 1 plus 1 x 1. The U is a 3 x 3 square less a notch 1 wide and 2 tall.
  const float areas[] = {3.0f, 7.0f};
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    for (bool reversed : {false, true}) {
      std::vector<glm::vec2> pts = shapes[i];
      if (reversed) std::reverse(pts.begin(), pts.end());
      // The indices refer to the points in the order given, reversed or not, so the area must be
      // measured on the same list.
      const auto tris = engine::Triangulate(pts);
      // A simple polygon of n corners gives n - 2 triangles: 4 for the L and 8 for the U.
      // Collinear points count as corners too and are not dropped.
      EXPECT_EQ(tris.size(), (pts.size() - 2) * 3);
      EXPECT_NEAR(Area(pts, tris), areas[i], 1e-4f) << "shape " << i << (reversed ? " clockwise" : "");
    }
  }
  // Two points enclose nothing, so the result is empty.
  EXPECT_TRUE(engine::Triangulate({{0, 0}, {1, 0}}).empty());
}

TEST(Triangulate, AHoleIsCutOutAndTheRestCoveredOnce) {
  // A 10 x 10 square around a 4 x 4 one, and around a concave L: areas 84 and 100 - 3.
  const std::vector<glm::vec2> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The square hole is listed clockwise and the L counter-clockwise, so both directions are
  // covered.
  const std::vector<std::vector<glm::vec2>> holes = {{{3, 3}, {3, 7}, {7, 7}, {7, 3}},
                                                     {{4, 4}, {6, 4}, {6, 5}, {5, 5}, {5, 6}, {4, 6}}};
  const float areas[] = {84.0f, 97.0f};
  for (std::size_t i = 0; i < holes.size(); ++i) {
    // Rebuilds the numbering the indices use: the outer corners first, then the hole's, so the
    // first hole corner is index 4. Bridge ends reuse those numbers and add no points.
    std::vector<glm::vec2> all = outer;
    all.insert(all.end(), holes[i].begin(), holes[i].end());
    const auto tris = engine::Triangulate(outer, {holes[i]});
    // For the square hole that is 4 + 4 = 8 triangles, or 24 indices; for the L it is 4 + 6 = 10,
    // or 30.
    EXPECT_EQ(tris.size(), (all.size()) * 3) << i;  // n + m corners and two bridge ends: n + m triangles
    EXPECT_NEAR(Area(all, tris), areas[i], 1e-3f) << i;
    // The order of the arguments matters: the container comes first.
    EXPECT_TRUE(engine::Contains(outer, holes[i]));
    EXPECT_FALSE(engine::Contains(holes[i], outer));
  }
}

TEST(MeshBuilder, BoxFacesPointOutward) {
  engine::MeshBuilder b("box");
  b.Box({-1, 0, -2}, {1, 1, 2});
  // Build is called on an rvalue, so the builder is given up here and not used again.
  const engine::Mesh mesh = std::move(b).Build();
  ASSERT_TRUE(mesh.Valid());
  EXPECT_EQ(mesh.TriangleCount(), 12u);
  const glm::vec3 centre(0.0f, 0.5f, 0.0f);
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    const glm::vec3 a = mesh.positions[mesh.indices[t]], b2 = mesh.positions[mesh.indices[t + 1]],
                    c = mesh.positions[mesh.indices[t + 2]];
    // The cross product follows the index order, so it shows which way the triangle faces. It must
    // point away from the box's centre, and the stored normal must lie on the same side.
    const glm::vec3 winding = glm::cross(b2 - a, c - a);
    EXPECT_GT(glm::dot(winding, (a + b2 + c) / 3.0f - centre), 0.0f);
    EXPECT_GT(glm::dot(winding, mesh.normals[mesh.indices[t]]), 0.0f);
  }
  EXPECT_EQ(mesh.BoundsMin(), glm::vec3(-1, 0, -2));
  EXPECT_EQ(mesh.BoundsMax(), glm::vec3(1, 1, 2));
}

TEST_F(RenderStateTest, MainCameraIsTheTaggedOneAndSeesWhatLiesAhead) {
  EXPECT_EQ(engine::Camera::main(), nullptr);
  engine::GameObject& other = world.CreateObject("Other Camera");
  auto& first = other.AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), &first);  // none tagged: the first live one
  engine::GameObject& object = world.CreateObject("Main Camera");
  object.SetTag(engine::Camera::kMainCameraTag);
  auto& main = object.AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), &main);
  // A disabled camera does not count as live, even with the tag, so the lookup falls back to the
  // untagged one.
  main.SetEnabled(false);
  EXPECT_EQ(engine::Camera::main(), &first);
  main.SetEnabled(true);

  object.transform().SetPosition({0, 5, -10});
  object.transform().SetEulerAngles({0, 90, 0});  // looking along +x
  // The point lies 20 ahead on the view axis, so it lands in the middle of the view. The z
  // returned is the distance along the view in world units, not a depth between 0 and 1.
  const glm::vec3 ahead = main.WorldToViewport({20, 5, -10}, 16.0f / 9.0f);
  EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
  EXPECT_NEAR(ahead.y, 0.5f, 1e-4f);
  EXPECT_NEAR(ahead.z, 20.0f, 1e-3f);
  // Right of the view is -z when looking along +x; above is up.
  const glm::vec3 right = main.WorldToViewport({20, 8, -14}, 16.0f / 9.0f);
  // The point is 3 above the camera and 4 towards -z, so both coordinates pass the middle.
  EXPECT_GT(right.x, 0.5f);
  EXPECT_GT(right.y, 0.5f);
  EXPECT_LT(main.WorldToViewport({-20, 5, -10}, 1.0f).z, 0.0f);  // behind
}

TEST_F(RenderStateTest, CopiesShareTheMeshButNotTheMaterial) {
  engine::MeshBuilder b;
  b.Box(glm::vec3(0.0f), glm::vec3(1.0f));
  engine::GameObject& object = world.CreateObject("Car");
  // Share also uses up the builder and hands over a mesh that several renderers can hold.
  auto& renderer = object.AddComponent<engine::MeshRenderer>(std::move(b).Share(), engine::Material("Paint", {1, 0, 0, 1}, 0.5f));
  engine::GameObject& copy = world.Instantiate(object);
  auto* copied = copy.GetComponent<engine::MeshRenderer>();
  ASSERT_NE(copied, nullptr);
  // Same mesh object, not an equal one: copying a car does not duplicate its geometry.
  EXPECT_EQ(copied->mesh, renderer.mesh);
  // The colour is changed after copying, so a shared material would turn the original blue as
  // well.
  copied->material.SetColor(engine::Material::kColor, {0, 0, 1, 1});
  EXPECT_EQ(renderer.material.color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(copied->material.color(), (engine::Color{0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(copied->material.smoothness(), 0.5f);
  // Unset properties read their defaults.
  EXPECT_FALSE(copied->material.HasFloat("_Metallic"));
  // An unset colour reads as white and an unset float as 0. Only HasFloat tells an unset float
  // from one that was set to 0.
  EXPECT_EQ(copied->material.GetColor("_EmissionColor"), engine::Color::White());
  EXPECT_EQ(copied->material.GetFloat("_Metallic"), 0.0f);
}

TEST_F(RenderStateTest, ShadowsFollowTheQualityLevel) {
  engine::GameObject& sun = world.CreateObject("Sun");
  // A pitch of 90 turns the forward axis straight down, hence the direction of y -1 below.
  sun.transform().SetEulerAngles({90, 0, 0});
  auto& light = sun.AddComponent<engine::Light>();
  EXPECT_EQ(engine::Light::main(), &light);
  EXPECT_NEAR(light.direction().y, -1.0f, 1e-5f);
  world.application().SetQualityLevel(0);  // "Very Low": no shadows
  EXPECT_FALSE(light.ShadowsOn());
  world.application().SetQualityLevel(3);
  // The light's own setting has not been touched yet, so its default allows shadows. Both the
  // quality level and the light must allow them.
  EXPECT_TRUE(light.ShadowsOn());
  // The level is still 3, so the light's own setting alone switches them off.
  light.shadows = engine::LightShadows::None;
  EXPECT_FALSE(light.ShadowsOn());
}

}  // namespace
