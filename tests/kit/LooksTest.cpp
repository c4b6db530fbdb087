// How cars and tracks look: a car's paint lands on its body's material, cars of one size share
// their meshes, and every shipped track builds its road, kerbs, walls and finish line.

#include "engine/EngineFixture.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Triangulate.h"
#include "platform/kit/CarController.h"
#include "platform/kit/TrackFile.h"
#include "platform/kit/TrackMeshes.h"
#include "settings/CarColorPreset.h"

#include <cmath>
#include <map>

namespace {

using LooksTest = enginetest::EngineTest;

TEST_F(LooksTest, PaintSetsColorAndSmoothnessOnTheBodyOnly) {
  engine::GameObject& a = world.CreateObject("Car A");
  auto& carA = a.AddComponent<kit::CarController>();
  engine::GameObject& b = world.CreateObject("Car B");
  auto& carB = b.AddComponent<kit::CarController>();
  ASSERT_NE(carA.BodyRenderer(), nullptr);
  EXPECT_EQ(carA.BodyRenderer()->mesh, carB.BodyRenderer()->mesh);  // same body, one mesh

  carA.SetColor(GameBalance::CarColorPreset({0.9f, 0.1f, 0.2f, 1.0f}, 0.7f));
  const engine::Material& paint = carA.BodyRenderer()->material;
  EXPECT_EQ(paint.GetColor(engine::Material::kColor), (engine::Color{0.9f, 0.1f, 0.2f, 1.0f}));
  EXPECT_FLOAT_EQ(paint.GetFloat(engine::Material::kSmoothness), 0.7f);
  EXPECT_NE(carB.BodyRenderer()->material.color(), paint.color());
  const engine::Transform* details = a.transform().Find(kit::CarController::kDetailsName);
  ASSERT_NE(details, nullptr);
  EXPECT_NE(details->gameObject().GetComponent<engine::MeshRenderer>()->material.color(), paint.color());

  // A copy keeps its paint; painting the copy leaves the original alone.
  engine::GameObject& copy = world.Instantiate(a);
  auto* carC = copy.GetComponent<kit::CarController>();
  EXPECT_EQ(carC->BodyRenderer()->material.color(), paint.color());
  carC->SetColor(GameBalance::CarColorPreset({0.0f, 0.0f, 1.0f, 1.0f}, 0.1f));
  EXPECT_EQ(carA.BodyRenderer()->material.color(), (engine::Color{0.9f, 0.1f, 0.2f, 1.0f}));
  EXPECT_EQ(copy.GetComponentsInChildren<engine::MeshRenderer>().size(), 2u);  // no second body
}

TEST_F(LooksTest, EveryShippedTrackBuildsItsVisuals) {
  for (const char* name : {"CoastlineCircuit", "HairpinValley", "DriftPark"}) {
    const auto loaded = kit::LoadTrackFile(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, name));
    ASSERT_TRUE(loaded.Track) << loaded.Error;
    std::map<std::string, const kit::TrackMeshPart*> parts;
    const auto built = kit::BuildTrackMeshes(*loaded.Track);
    for (const auto& part : built) {
      EXPECT_TRUE(part.mesh->Valid()) << name << " " << part.name;
      EXPECT_GT(part.mesh->TriangleCount(), 0u) << name << " " << part.name;
      parts[part.name] = &part;
    }
    for (const char* wanted : {"Ground", "Ground road", "Ground infield", "Kerbs Red", "Kerbs White", "Walls", "Walls Red",
                               "Finish Line White", "Finish Line Black"})
      EXPECT_TRUE(parts.count(wanted)) << name << " lacks " << wanted;
    // The road is the band around its infield: its outline and the infield's, joined by a
    // bridge (n + m + 2 corners give n + m triangles), and none of it lies on the infield.
    const auto& areas = loaded.Track->GroundAreas;
    EXPECT_EQ(parts["Ground road"]->mesh->TriangleCount(), areas[0].Polygon.size() + areas[1].Polygon.size());
    EXPECT_EQ(parts["Ground road"]->color, kit::GroundColorOf("Road"));
    // Every triangle of a ground area faces up.
    const engine::Mesh& road = *parts["Ground road"]->mesh;
    float roadArea = 0.0f;
    for (std::size_t t = 0; t < road.indices.size(); t += 3) {
      const glm::vec3 a = road.positions[road.indices[t]], b = road.positions[road.indices[t + 1]],
                      c = road.positions[road.indices[t + 2]];
      ASSERT_GE(glm::cross(b - a, c - a).y, 0.0f) << name;
      roadArea += glm::cross(b - a, c - a).y / 2.0f;
    }
    const float expected = std::abs(engine::SignedArea2(areas[0].Polygon)) / 2.0f - std::abs(engine::SignedArea2(areas[1].Polygon)) / 2.0f;
    EXPECT_NEAR(roadArea, expected, expected * 0.001f) << name;
    // Walls stand 1 m high.
    EXPECT_NEAR(parts["Walls"]->mesh->BoundsMax().y, 1.0f, 1e-5f);
  }
  const auto drift = kit::LoadTrackFile(kit::TrackFilePath(COUNTERSTEER_CONTENT_DIR, "DriftPark"));
  // Two scenes of one track (two games in one process) share its meshes.
  engine::GameObject& first = kit::AddTrackRenderers(world, world.CreateObject("A"), *drift.Track);
  engine::GameObject& second = kit::AddTrackRenderers(world, world.CreateObject("B"), *drift.Track);
  const auto a = first.GetComponentsInChildren<engine::MeshRenderer>(), b = second.GetComponentsInChildren<engine::MeshRenderer>();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->mesh, b[i]->mesh) << a[i]->gameObject().name();
  bool stacks = false;
  for (const auto& part : kit::BuildTrackMeshes(*drift.Track)) stacks = stacks || part.name == "Tyre Stacks";
  EXPECT_TRUE(stacks);  // the drift park's apex tyre stacks are solid objects
}

}  // namespace
