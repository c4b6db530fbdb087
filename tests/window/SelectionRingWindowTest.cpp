// The selected control in a real window: a light ring just outside it, which follows the
// selection, so a player on the keyboard sees where Enter goes even on dark buttons whose
// selected tint is close to their normal one.

#include "window/WindowFixture.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/UI.h"

namespace {

using windowtest::PixelAt;

constexpr int kWidth = 960;
constexpr int kHeight = 540;

// How many pixels of the band 2 to 6 pixels outside the rectangle's four sides are light.
int LightAround(const window::Pixels& p, const engine::Rect& r) {
  int light = 0;
  for (int d = 3; d <= 5; ++d) {
    const int left = static_cast<int>(r.min.x) - d, right = static_cast<int>(r.max().x) + d - 1;
    const int top = static_cast<int>(r.min.y) - d, bottom = static_cast<int>(r.max().y) + d - 1;
    for (int y = static_cast<int>(r.min.y) + 4; y < static_cast<int>(r.max().y) - 4; ++y) {
      const windowtest::Rgb a = PixelAt(p, left, y), b = PixelAt(p, right, y);
      light += (a.r + a.g + a.b > 2.4f) + (b.r + b.g + b.b > 2.4f);
    }
    for (int x = static_cast<int>(r.min.x) + 4; x < static_cast<int>(r.max().x) - 4; ++x) {
      const windowtest::Rgb a = PixelAt(p, x, top), b = PixelAt(p, x, bottom);
      light += (a.r + a.g + a.b > 2.4f) + (b.r + b.g + b.b > 2.4f);
    }
  }
  return light;
}

TEST(SelectionRingWindow, TheSelectedButtonIsRingedAndTheRingFollowsTheSelection) {
  SKIP_WITHOUT_DISPLAY();
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  auto front = windowtest::OpenWindow(kWidth, kHeight);
  ASSERT_TRUE(front);
  engine::GameObject& eye = world.CreateObject("Main Camera");
  eye.SetTag(engine::Camera::kMainCameraTag);
  eye.AddComponent<engine::Camera>().backgroundColor = {0.05f, 0.06f, 0.09f, 1.0f};
  engine::EventSystem& events = engine::UIFactory::CreateEventSystem(world);
  engine::Transform& canvas = engine::UIFactory::CreateCanvas(world, "Canvas", kWidth, kHeight).transform();
  // Two dark buttons whose selected colour is the normal one: only the ring tells them apart.
  const auto button = [&](const char* name, float x) -> engine::Button& {
    engine::Button& b = engine::UIFactory::CreateButton(canvas, name, "");
    engine::RectOf(b).Place({0.5f, 0.5f}, {x, 0.0f}, {240.0f, 80.0f});
    b.colors.normalColor = b.colors.highlightedColor = b.colors.selectedColor = {0.18f, 0.2f, 0.26f, 1.0f};
    return b;
  };
  engine::Button& first = button("First", -200.0f);
  engine::Button& second = button("Second", 200.0f);

  const auto frame = [&] {
    world.Step(0.02f);
    EXPECT_TRUE(front->PollEvents(world));
    front->Render(world);
    window::Pixels p = front->ReadPixels();
    front->Present();
    return p;
  };
  window::Pixels p = frame();  // the window's size is known from here
  const engine::Rect a = engine::RectOf(first).screenRect();
  const engine::Rect b = engine::RectOf(second).screenRect();
  ASSERT_NEAR(a.size.x, 240.0f, 1.0f);
  EXPECT_EQ(LightAround(p, a), 0) << "nothing selected, nothing ringed";
  EXPECT_EQ(LightAround(p, b), 0);

  events.SetSelected(&first);
  frame();
  p = frame();
  EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("selection-ring.png")));
  EXPECT_GT(LightAround(p, a), 1000) << "the selected button's ring";
  EXPECT_EQ(LightAround(p, b), 0);
  const windowtest::Rgb inside = PixelAt(p, static_cast<int>(a.center().x), static_cast<int>(a.min.y) + 10);
  EXPECT_LT(inside.r + inside.g + inside.b, 1.0f) << "the ring stays outside the button";

  events.SetSelected(&second);
  frame();
  p = frame();
  EXPECT_EQ(LightAround(p, a), 0);
  EXPECT_GT(LightAround(p, b), 1000);
}

}  // namespace
