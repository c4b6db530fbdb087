// The front end draws the effects over the scene: smoke puffs lighter than the road where they
// rise, a skid trail darker along the path it was drawn, and a blob shadow darkest under its
// object, gone once its object is switched off.

#include "window/WindowFixture.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshBuilder.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/ShadowProjector.h"
#include "platform/engine/render/TrailRenderer.h"

namespace {

using windowtest::PixelAt;

// The mean of the three channels, so one number can be compared between two spots of a frame.
float Brightness(windowtest::Rgb c) { return (c.r + c.g + c.b) / 3.0f; }

class EffectsDrawTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: the scope needs the context, the
  // world comes out of it, and the scope ends before the context goes.
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();
  engine::Camera* camera = nullptr;

  // A mid-grey road seen from above, at an angle.
  void SetUp() override {
    engine::MeshBuilder b("Road");
    b.Quad({-30, 0, -30}, {-30, 0, 30}, {30, 0, 30}, {30, 0, -30});
    world.CreateObject("Road").AddComponent<engine::MeshRenderer>(
        std::move(b).Share(), engine::Material("Road", engine::Color{0.35f, 0.35f, 0.36f, 1.0f}, 0.0f));
    engine::GameObject& view = world.CreateObject("Main Camera");
    view.SetTag(engine::Camera::kMainCameraTag);
    // From 12 up, pitched 60 degrees, the middle of the view meets the road near z = 1 (-6 + 12 /
    // tan 60).
    view.transform().SetPosition({0, 12, -6});
    view.transform().SetEulerAngles({60, 0, 0});
    camera = &view.AddComponent<engine::Camera>();
    auto& sun = world.CreateObject("Sun").AddComponent<engine::Light>();
    sun.transform().SetEulerAngles({70, 20, 0});
    // With cast shadows off, the sun cannot darken the road where the skid mark and the blob are
    // measured.
    sun.shadows = engine::LightShadows::None;
  }

  // The viewport's y grows upwards and the pixel rows downwards, hence 1 - y: (0.5, 0.75) becomes
  // pixel (320, 90). The sizes here must match the window the test opens.
  windowtest::Rgb At(const window::Pixels& p, glm::vec3 point) const {
    const glm::vec3 v = camera->WorldToViewport(point, 640.0f / 360.0f);
    return PixelAt(p, static_cast<int>(v.x * 640.0f), static_cast<int>((1.0f - v.y) * 360.0f));
  }
};

TEST_F(EffectsDrawTest, SmokeTrailsAndBlobShadowsShowOverTheRoad) {
  SKIP_WITHOUT_DISPLAY();
  auto front = windowtest::OpenWindow(640, 360);
  ASSERT_TRUE(front);

  auto& smoke = world.CreateObject("Smoke").AddComponent<engine::ParticleSystem>();
  smoke.startColor = {0.95f, 0.95f, 0.95f, 0.8f};
  // No speed and no buoyancy keep the puffs by their object, and equal sizes keep them from
  // growing or shrinking. They must outlast the 22 steps (0.44 s) before the first frame.
  smoke.startSpeed = 0.0f;
  smoke.buoyancy = 0.0f;
  smoke.startSize = 2.0f;
  smoke.endSize = 2.0f;
  smoke.transform().SetPosition({-4, 0, 4});
  smoke.Emit(3);

  engine::GameObject& wheel = world.CreateObject("Wheel");
  auto& trail = wheel.AddComponent<engine::TrailRenderer>();
  trail.startWidth = trail.endWidth = 0.6f;
  trail.startColor = trail.endColor = {0.02f, 0.02f, 0.02f, 0.9f};
  // The wheel moves in steps of 0.5, from z = 0 to 10, with a world step after each, so the trail
  // gets the path and not just its ends. The skid mark is later measured halfway, at z = 5.
  for (int i = 0; i <= 20; ++i) {
    wheel.transform().SetPosition({3.0f, 0.02f, static_cast<float>(i) * 0.5f});
    world.Step(0.02f);
  }

  engine::GameObject& car = world.CreateObject("Shadow");
  car.transform().SetPosition({0, 0.5f, 8});
  car.AddComponent<engine::ShadowProjector>().opacity = 0.8f;

  world.Step(0.02f);
  front->Render(world);
  const window::Pixels p = front->ReadPixels();
  EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("effects-smoke-trail-shadow.png")));
  front->Present();

  // Bare road, away from all three effects, is the measure for the rest, so the limits don't
  // depend on the light. Were it 0.3, smoke would need over 0.5, and the skid mark and blob under
  // 0.15.
  const float road = Brightness(At(p, {-8, 0, 14}));
  EXPECT_GT(Brightness(At(p, {-4, 1.0f, 4})), road + 0.2f) << "smoke over the road";
  EXPECT_LT(Brightness(At(p, {3, 0, 5})), road * 0.5f) << "the skid mark";
  EXPECT_LT(Brightness(At(p, {0, 0, 8})), road * 0.5f) << "the blob's middle";
  EXPECT_NEAR(Brightness(At(p, {0, 0, 11.5f})), road, 0.05f) << "past the blob's end";

  // The camera stays put, so the pixel that was dark must now read as bare road.
  car.SetActive(false);
  world.Step(0.02f);
  front->Render(world);
  EXPECT_NEAR(Brightness(At(front->ReadPixels(), {0, 0, 8})), road, 0.05f) << "no blob while its object is off";
  front->Present();
}

}  // namespace
