// The front end shows a playing film: the frame its time has reached, fitted to the window
// with its shape kept, over the scene (near plane) or behind it (far plane), and nothing once
// it has ended.

#include "window/ClipWriter.h"
#include "window/WindowFixture.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshBuilder.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/window/VideoDecoding.h"

#include <unistd.h>

namespace {

using windowtest::PixelAt;
using windowtest::Rgb;

// The camera clears to this colour, so a pixel that matches it shows neither the film nor the
// card.
constexpr engine::Color kSky{0.1f, 0.1f, 0.3f, 1.0f};

// Sums the differences of the three channels after bringing the clip's bytes to 0 to 1, so results
// run from 0 to 3. The limit of 0.25 used below allows about 64 byte steps in total, shared among
// the channels.
float Distance(Rgb a, windowtest::ClipColor c) {
  return std::abs(a.r - c.r / 255.0f) + std::abs(a.g - c.g / 255.0f) + std::abs(a.b - c.b / 255.0f);
}

// The same measure for a colour already in 0 to 1; alpha is ignored.
float Distance(Rgb a, engine::Color c) { return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b); }

class VideoDrawTest : public ::testing::Test {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("countersteer-filmdraw-" + std::to_string(::getpid()));
  engine::GameContext context;
  engine::ContextScope scope{context};
  engine::World& world = context.Get<engine::World>();

  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(windowtest::WriteClip(dir / "Clip.mp4", {}, error)) << error;
    // Must come before Film(), which starts playing as soon as the player is set up.
    window::InstallVideoDecoder();
    engine::GameObject& view = world.CreateObject("Main Camera");
    view.SetTag(engine::Camera::kMainCameraTag);
    view.transform().SetPosition({0, 0, -10});
    view.AddComponent<engine::Camera>().backgroundColor = kSky;
    world.CreateObject("Sun").AddComponent<engine::Light>().shadows = engine::LightShadows::None;
    // A small white card in the middle of the view.
    engine::MeshBuilder card("Card");
    // The same four corners are given twice in opposite winding, so the card has a face towards
    // the camera whichever side counts as the front.
    card.Quad({-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0});
    card.Quad({1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0});
    world.CreateObject("Card").AddComponent<engine::MeshRenderer>(
        std::move(card).Share(), engine::Material("Card", engine::Color{1, 1, 1, 1}, 0.0f));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Source, file and plane are set before Play(). The film's clock then moves only with
  // world.Step.
  engine::VideoPlayer& Film(engine::VideoRenderMode mode) {
    auto& player = world.CreateObject("Film").AddComponent<engine::VideoPlayer>();
    player.source = engine::VideoSource::Url;
    player.url = (dir / "Clip.mp4").string();
    player.renderMode = mode;
    player.Play();
    return player;
  }

  // Pixels and screenshot are taken between Render and Present, since a back buffer need not keep
  // its contents once presented. The world is not stepped here, so a shot doesn't move the film
  // on.
  window::Pixels Shot(window::FrontEnd& front, const char* file = nullptr) {
    front.Render(world);
    window::Pixels p = front.ReadPixels();
    if (file) {
      EXPECT_TRUE(front.SaveScreenshot(windowtest::ShotPath(file)));
    }
    front.Present();
    return p;
  }
};

TEST_F(VideoDrawTest, TheFrameDueShowsFittedOverTheSceneUntilTheFilmEnds) {
  SKIP_WITHOUT_DISPLAY();
  auto front = windowtest::OpenWindow(640, 360);
  ASSERT_TRUE(front);
  engine::VideoPlayer& film = Film(engine::VideoRenderMode::CameraNearPlane);
  ASSERT_TRUE(film.isPlaying());

  // One step puts the film at 0.02 s, inside frame 0, which lasts until 1/12 s, about 0.083.
  world.Step(0.02f);
  window::Pixels p = Shot(*front);
  EXPECT_LT(Distance(PixelAt(p, 320, 180), windowtest::FrameColor(0)), 0.25f) << "the first frame, over the card";
  // A 3:2 film in a 16:9 window: 540 pixels wide, centred; the sky shows at the sides.
  EXPECT_LT(Distance(PixelAt(p, 60, 20), windowtest::FrameColor(0)), 0.25f);
  // At full height the film is 360 * 1.5 = 540 wide, leaving (640 - 540) / 2 = 50 pixels on each
  // side. It covers x from 50 to 590, so 60 lies just inside, 40 and 600 just outside.
  EXPECT_LT(Distance(PixelAt(p, 40, 180), kSky), 0.05f);
  EXPECT_LT(Distance(PixelAt(p, 600, 180), kSky), 0.05f);

  for (int i = 0; i < 26; ++i) world.Step(0.02f);  // 0.54 s: frame 6 (0.50 to 0.58)
  p = Shot(*front, "video-frame.png");
  EXPECT_LT(Distance(PixelAt(p, 320, 180), windowtest::FrameColor(6)), 0.25f);

  // With the 27 steps before, this makes 57, or 1.14 s, past the clip's 1.0 s.
  for (int i = 0; i < 30; ++i) world.Step(0.02f);
  ASSERT_TRUE(film.isFinished());
  p = Shot(*front);
  EXPECT_GT(PixelAt(p, 320, 180).g, 0.8f) << "the card again, once the film has ended";
  EXPECT_LT(Distance(PixelAt(p, 60, 20), kSky), 0.05f);
}

// Every step is drawn here, so the front end has shown later frames before the film returns to its
// first. A picture left over from the previous round would fail the last check.
TEST_F(VideoDrawTest, ALoopingFilmShowsItsFirstFrameAgainAfterItsEnd) {
  SKIP_WITHOUT_DISPLAY();
  auto front = windowtest::OpenWindow(640, 360);
  ASSERT_TRUE(front);
  engine::VideoPlayer& film = Film(engine::VideoRenderMode::CameraNearPlane);
  // Set after Play() but before the first step, well ahead of the end where it matters.
  film.isLooping = true;
  for (int i = 0; i < 24; ++i) {  // 0.48 s: frame 5, drawn on the way
    world.Step(0.02f);
    Shot(*front);
  }
  EXPECT_LT(Distance(PixelAt(Shot(*front), 320, 180), windowtest::FrameColor(5)), 0.25f);
  for (int i = 0; i < 28; ++i) {  // past the end at 1.0 s and 0.04 s into the next round
    world.Step(0.02f);
    Shot(*front);
  }
  ASSERT_TRUE(film.isPlaying());
  // Frame 0 lasts about 0.083 s, so this bound makes sure that it is the frame due before its
  // colour is checked.
  ASSERT_LT(film.time(), 0.08);
  EXPECT_LT(Distance(PixelAt(Shot(*front), 320, 180), windowtest::FrameColor(0)), 0.25f);
}

TEST_F(VideoDrawTest, AFilmOnTheFarPlaneShowsBehindTheScene) {
  SKIP_WITHOUT_DISPLAY();
  auto front = windowtest::OpenWindow(640, 360);
  ASSERT_TRUE(front);
  Film(engine::VideoRenderMode::CameraFarPlane);
  world.Step(0.02f);
  const window::Pixels p = Shot(*front);
  EXPECT_GT(PixelAt(p, 320, 180).g, 0.8f) << "the card stands in front";
  EXPECT_LT(Distance(PixelAt(p, 60, 20), windowtest::FrameColor(0)), 0.25f) << "the film behind it";
  // Behind the scene the film keeps the same fitted rectangle, so the sky still shows at x = 40,
  // left of its edge at 50.
  EXPECT_LT(Distance(PixelAt(p, 40, 180), kSky), 0.05f);
}

}  // namespace
