// The front end draws what the engine holds: mesh renderers in their materials' colours where
// the main camera sees them (left is left), the camera's clear colour, the canvases over the
// scene, and reads back what it drew.

#include "window/WindowFixture.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshBuilder.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

#include <SDL.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>

namespace {

using windowtest::LitDistance;
using windowtest::PixelAt;

class FrontEndTest : public ::testing::Test {
 protected:
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();

  engine::MeshRenderer& Box(const char* name, glm::vec3 at, engine::Color color) {
    engine::MeshBuilder b(name);
    b.Box({-1, -1, -1}, {1, 1, 1});
    engine::GameObject& object = world.CreateObject(name);
    object.transform().SetPosition(at);
    return object.AddComponent<engine::MeshRenderer>(std::move(b).Share(), engine::Material(name, color, 0.0f));
  }

  engine::Camera& MainCamera() {
    engine::GameObject& object = world.CreateObject("Main Camera");
    object.SetTag(engine::Camera::kMainCameraTag);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.backgroundColor = {0.2f, 0.4f, 0.8f, 1.0f};
    return camera;
  }
};

TEST_F(FrontEndTest, MeshRenderersShowInTheirColoursWhereTheCameraSeesThem) {
  SKIP_WITHOUT_DISPLAY();
  auto front = windowtest::OpenWindow(640, 360);
  ASSERT_TRUE(front);
  engine::Camera& camera = MainCamera();
  world.CreateObject("Sun").AddComponent<engine::Light>().transform().SetEulerAngles({60, 0, 0});
  const engine::Color red{0.9f, 0.1f, 0.1f, 1.0f}, green{0.1f, 0.8f, 0.2f, 1.0f};
  Box("Left", {-3, 0, 10}, red);    // the camera's left: it looks along +z with +x on its right
  auto& right = Box("Right", {3, 0, 10}, green);
  world.Step(0.02f);
  front->Render(world);
  const window::Pixels p = front->ReadPixels();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 360);
  EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("front-end-boxes.png")));
  front->Present();

  auto at = [&](glm::vec3 point) {
    const glm::vec3 v = camera.WorldToViewport(point, 640.0f / 360.0f);
    return PixelAt(p, static_cast<int>(v.x * 640.0f), static_cast<int>((1.0f - v.y) * 360.0f));
  };
  EXPECT_LT(camera.WorldToViewport({-3, 0, 9}, 1.0f).x, 0.5f);  // the camera's left is the screen's left
  EXPECT_LT(LitDistance(at({-3, 0, 9}), red), 0.08f);
  EXPECT_LT(LitDistance(at({3, 0, 9}), green), 0.08f);
  const windowtest::Rgb sky = PixelAt(p, 320, 10);
  EXPECT_NEAR(sky.b, 0.8f, 0.02f);
  EXPECT_NEAR(sky.r, 0.2f, 0.02f);

  // A repaint shows at once; a disabled renderer is not drawn.
  right.material.SetColor(engine::Material::kColor, red);
  world.Step(0.02f);
  front->Render(world);
  EXPECT_LT(LitDistance(PixelAt(front->ReadPixels(), static_cast<int>(camera.WorldToViewport({3, 0, 9}, 16.0f / 9.0f).x * 640.0f), 180),
                        red),
            0.08f);
  front->Present();
  right.SetEnabled(false);
  world.Step(0.02f);
  front->Render(world);
  const windowtest::Rgb gone = PixelAt(front->ReadPixels(), static_cast<int>(camera.WorldToViewport({3, 0, 9}, 16.0f / 9.0f).x * 640.0f), 180);
  EXPECT_NEAR(gone.b, 0.8f, 0.05f);  // the sky behind it
  front->Present();
}

TEST_F(FrontEndTest, CanvasImagesAndTextDrawOverTheScene) {
  SKIP_WITHOUT_DISPLAY();
  auto front = windowtest::OpenWindow(640, 360);
  ASSERT_TRUE(front);
  MainCamera();
  engine::GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>();
  root.AddComponent<engine::RectTransform>().Stretch();
  engine::GameObject& panel = world.CreateObject("Panel", &root.transform());
  panel.AddComponent<engine::RectTransform>().Place({0.0f, 0.0f}, {0.0f, 0.0f}, {960.0f, 540.0f});
  panel.GetComponent<engine::RectTransform>()->pivot = {0.0f, 0.0f};  // the top-left quarter
  panel.AddComponent<engine::Image>().color = {1.0f, 0.5f, 0.0f, 1.0f};
  engine::GameObject& label = world.CreateObject("Label", &root.transform());
  label.AddComponent<engine::RectTransform>().Place({0.75f, 0.75f}, {0.0f, 0.0f}, {900.0f, 300.0f});
  auto& text = label.AddComponent<engine::Text>("Countersteer テスト");
  text.color = engine::Color::White();
  text.fontSize = 80.0f;
  world.Step(0.02f);
  front->Render(world);
  const window::Pixels p = front->ReadPixels();
  EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("front-end-canvas.png")));
  front->Present();

  const windowtest::Rgb orange = PixelAt(p, 100, 60);
  EXPECT_NEAR(orange.r, 1.0f, 0.02f);
  EXPECT_NEAR(orange.g, 0.5f, 0.02f);
  const windowtest::Rgb sky = PixelAt(p, 500, 60);  // outside the panel: the scene
  EXPECT_NEAR(sky.b, 0.8f, 0.02f);
  // The label's rectangle (300 x 100 pixels around (405, 245): Place pivots at its anchor)
  // holds white glyphs, centred; the Japanese end of the line needs the CJK font.
  const engine::Rect rect = label.GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_NEAR(rect.center().x, 405.0f, 1.0f);
  int white = 0, whiteInJapanese = 0, leftOfCentre = 0;
  for (int y = 195; y < 295; ++y)
    for (int x = 255; x < 555; ++x) {
      const windowtest::Rgb c = PixelAt(p, x, y);
      if (c.r > 0.6f && c.g > 0.6f) {  // glyph ink: the sky has little red
        ++white;
        if (x > 435) ++whiteInJapanese;
        if (x < 405) ++leftOfCentre;
      }
    }
  EXPECT_GT(white, 250);
  EXPECT_GT(whiteInJapanese, 60);
  EXPECT_NEAR(static_cast<float>(leftOfCentre) / static_cast<float>(white), 0.5f, 0.15f);
  EXPECT_FALSE(front->textFont().empty()) << "install fonts-noto-cjk";

  // Hidden with its object, the label leaves the sky.
  label.SetActive(false);
  world.Step(0.02f);
  front->Render(world);
  int left = 0;
  const window::Pixels after = front->ReadPixels();
  for (int y = 195; y < 295; ++y)
    for (int x = 255; x < 555; ++x) left += PixelAt(after, x, y).r > 0.6f;
  EXPECT_EQ(left, 0);
  front->Present();
}

TEST_F(FrontEndTest, SpritesDrawTintedFromTheContentFolderAndMissingOnesAsRectangles) {
  SKIP_WITHOUT_DISPLAY();
  // A 2 x 1 sprite, left half green, right half white, in a content folder of its own.
  const std::filesystem::path content = std::filesystem::temp_directory_path() / ("cs-sprites-" + std::to_string(::getpid()));
  std::filesystem::create_directories(content / "sprites");
  const unsigned char pixels[] = {0, 255, 0, 255, 255, 255, 255, 255};
  ASSERT_TRUE(stbi_write_png((content / "sprites" / "Flag.png").c_str(), 2, 1, 4, pixels, 8));
  window::WindowOptions options;
  options.width = 640;
  options.height = 360;
  options.vsync = false;
  options.contentDir = content;
  std::string error;
  auto front = window::FrontEnd::Open(options, error);
  ASSERT_TRUE(front) << error;
  MainCamera();
  engine::GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>();
  root.AddComponent<engine::RectTransform>().Stretch();
  auto image = [&](const char* name, glm::vec2 anchor, const char* sprite, engine::Color tint) {
    engine::GameObject& object = world.CreateObject(name, &root.transform());
    object.AddComponent<engine::RectTransform>().Place(anchor, {0.0f, 0.0f}, {600.0f, 300.0f});
    auto& img = object.AddComponent<engine::Image>();
    img.sprite = sprite;
    img.color = tint;
    return &img;
  };
  image("Flag", {0.25f, 0.5f}, "sprites/Flag.png", {1.0f, 0.0f, 1.0f, 1.0f});  // tinted: green goes black, white magenta
  image("Missing", {0.75f, 0.5f}, "sprites/Nowhere.png", {1.0f, 0.5f, 0.0f, 1.0f});
  world.Step(0.02f);
  front->Render(world);
  const window::Pixels p = front->ReadPixels();
  front->Present();
  // The flag: 200 x 100 pixels from (110, 130) (Place pivots at its anchor).
  const windowtest::Rgb left = PixelAt(p, 130, 180), right = PixelAt(p, 290, 180);
  EXPECT_LT(left.r + left.g + left.b, 0.1f);
  EXPECT_GT(right.r, 0.9f);
  EXPECT_LT(right.g, 0.1f);
  EXPECT_GT(right.b, 0.9f);
  const windowtest::Rgb missing = PixelAt(p, 480, 180);  // the plain rectangle of its colour
  EXPECT_NEAR(missing.r, 1.0f, 0.02f);
  EXPECT_NEAR(missing.g, 0.5f, 0.02f);
  std::filesystem::remove_all(content);
}

TEST_F(FrontEndTest, KeysMouseAndWindowEventsFeedTheWorldsInput) {
  SKIP_WITHOUT_DISPLAY();
  auto front = windowtest::OpenWindow(320, 240);
  ASSERT_TRUE(front);
  // The window system's own first events (shown, exposed, focus) come first, as in a game.
  for (int i = 0; i < 3; ++i) {
    front->Draw(world);
    ASSERT_TRUE(front->PollEvents(world));
  }
  auto push = [](Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  push(SDL_KEYDOWN, SDL_SCANCODE_UP);
  push(SDL_KEYDOWN, SDL_SCANCODE_D);
  push(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  push(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 100;
  click.button.y = 40;
  SDL_PushEvent(&click);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Åsa");
  SDL_PushEvent(&typed);
  ASSERT_TRUE(front->PollEvents(world));
  world.Step(0.5f);
  const engine::InputState& input = world.input();
  EXPECT_TRUE(input.GetKey(engine::KeyCode::UpArrow));
  EXPECT_GT(input.GetAxis("Vertical"), 0.5f);
  EXPECT_GT(input.GetAxis("Horizontal"), 0.5f);  // D steers right, as the right arrow does
  EXPECT_TRUE(input.GetButton("Jump"));          // Space: the hand brake
  EXPECT_TRUE(input.GetButtonDown("Submit"));
  EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::Mouse0));
  EXPECT_EQ(input.mousePosition(), glm::vec2(100.0f, 40.0f));  // the pointer, from the top left
  EXPECT_EQ(input.inputString(), "Åsa");
  push(SDL_KEYUP, SDL_SCANCODE_UP);
  ASSERT_TRUE(front->PollEvents(world));
  world.Step(0.02f);
  EXPECT_FALSE(input.GetKey(engine::KeyCode::UpArrow));
  EXPECT_TRUE(input.GetKey(engine::KeyCode::D));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(front->PollEvents(world));  // the window was asked to close
}

TEST(WindowSize, ParsesWidthByHeightAndRefusesTheRest) {
  int w = 0, h = 0;
  EXPECT_TRUE(window::ParseWindowSize("1280x720", w, h));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  EXPECT_TRUE(window::ParseWindowSize("800X600", w, h));
  for (const char* bad : {"", "1280", "x720", "1280x", "12a0x720", "1280x720x3", "100x100", "-5x300", "99999x720"})
    EXPECT_FALSE(window::ParseWindowSize(bad, w, h)) << bad;
}

}  // namespace
