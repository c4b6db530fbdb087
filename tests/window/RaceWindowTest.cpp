// A real race in a real window: what the player sees at the start (the track, the cars in
// their paint, the countdown) and driving with the keyboard through the window's events.

#include "window/WindowFixture.h"

#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/kit/CarController.h"
#include "race/GameController.h"
#include "scenes/RaceHud.h"
#include "scenes/RaceSession.h"

#include <SDL.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace {

using windowtest::LitDistance;
using windowtest::PixelAt;

constexpr int kWidth = 960, kHeight = 540;

class RaceWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<scenes::RaceSession> session;
  std::unique_ptr<window::FrontEnd> front;

  void Open(std::shared_ptr<scenes::PlayerDriver> driver) {
    scenes::RaceOptions options;
    options.contentDir = COUNTERSTEER_CONTENT_DIR;
    options.track = "Coastline";
    options.seed = 7;
    options.driver = std::move(driver);
    session = std::make_unique<scenes::RaceSession>(options);
    ASSERT_TRUE(session->Prepare()) << session->Error();
    front = windowtest::OpenWindow(kWidth, kHeight);
    ASSERT_TRUE(front);
    session->Begin();
  }

  engine::World& World() { return session->Context().Get<engine::World>(); }

  // Frames as `countersteer play` runs them: the race steps, the window's events feed the
  // input for the next frame, the frame is drawn (every `drawEvery`-th, to keep tests quick).
  void Frames(int n, int drawEvery = 1) {
    for (int i = 0; i < n; ++i) {
      session->Step();
      ASSERT_TRUE(front->PollEvents(World()));
      if (i % drawEvery == 0) front->Draw(World());
    }
  }

  static void Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
};

TEST_F(RaceWindowTest, TheStartShowsTheTrackTheCarsInTheirPaintAndTheCountdown) {
  SKIP_WITHOUT_DISPLAY();
  Open(scenes::Autopilot());
  Frames(60);  // 1.2 s: the countdown is on
  engine::ContextScope scope(session->Context());
  front->Render(World());
  const window::Pixels p = front->ReadPixels();
  EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("race-start.png")));
  front->Present();

  const engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
  auto screen = [&](glm::vec3 world, int& x, int& y) {
    const glm::vec3 v = camera->WorldToViewport(world, aspect);
    x = static_cast<int>(v.x * kWidth);
    y = static_cast<int>((1.0f - v.y) * kHeight);
    return v.z > 1.0f && x >= 0 && y >= 0 && x < kWidth && y < kHeight;
  };

  // Each car seen on screen shows its own paint on its roof.
  int seen = 0, painted = 0;
  for (kit::CarController* car : race::GameController::AllCars()) {
    const engine::Color paint = car->BodyRenderer()->material.color();
    const float length = car->CarBody.Length;
    int x = 0, y = 0;
    if (!screen(car->transform().TransformPoint({0.0f, 1.3f, -0.16f * length}), x, y)) continue;
    ++seen;
    const float d = LitDistance(PixelAt(p, x, y), paint);
    if (d < 0.1f) ++painted;
    std::cout << car->gameObject().name() << " at " << x << "," << y << ": distance " << d << "\n";
  }
  EXPECT_GE(seen, 2);
  EXPECT_GE(painted, 2);

  // The road ahead of the player's car is asphalt.
  kit::CarController* player = race::GameController::PlayerCar();
  ASSERT_NE(player, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(screen(player->transform().position() + player->transform().forward() * 12.0f, x, y));
  const windowtest::Rgb road = PixelAt(p, x, y);
  EXPECT_LT(std::abs(road.r - road.b), 0.06f);
  EXPECT_GT(road.r, 0.1f);
  EXPECT_LT(road.r, 0.4f);

  // The countdown is up, in the accent yellow, inside its label.
  scenes::RaceHud* hud = World().FindObjectOfType<scenes::RaceHud>();
  ASSERT_NE(hud, nullptr);
  ASSERT_FALSE(hud->CountdownText()->text.empty());
  const engine::Rect rect = hud->CountdownText()->rectTransform()->screenRect();
  int yellow = 0;
  for (int py = static_cast<int>(rect.min.y); py < static_cast<int>(rect.max().y); ++py)
    for (int px = static_cast<int>(rect.min.x); px < static_cast<int>(rect.max().x); ++px) {
      const windowtest::Rgb c = PixelAt(p, px, py);
      yellow += c.r > 0.85f && c.g > 0.6f && c.g < 0.9f && c.b < 0.35f;
    }
  EXPECT_GT(yellow, 300) << "countdown \"" << hud->CountdownText()->text << "\"";
}

TEST_F(RaceWindowTest, TheKeyboardDrivesThePlayersCarForwardAndTurnsIt) {
  SKIP_WITHOUT_DISPLAY();
  Open(scenes::PlayerInput());
  kit::CarController* player = nullptr;
  // The menus come first: the race's car exists once the autopilot has chosen it.
  for (int i = 0; i < 300 && !player; ++i) {
    Frames(1, 10);
    engine::ContextScope scope(session->Context());
    player = race::GameController::PlayerCar();
  }
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 400 && !session->Snapshot().started; ++i) Frames(1, 10);  // the countdown
  ASSERT_TRUE(session->Snapshot().started);

  const glm::vec3 start = player->transform().position();
  const glm::vec3 ahead = player->transform().forward();
  const float startYaw = player->transform().eulerAngles().y;
  Key(SDL_KEYDOWN, SDL_SCANCODE_UP);
  Frames(150, 5);  // 3 s of throttle
  const glm::vec3 moved = player->transform().position() - start;
  EXPECT_GT(glm::dot(moved, ahead), 12.0f);
  EXPECT_GT(player->CurrentSpeedKmh(), 30.0f);

  Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
  Frames(50, 5);  // a second of steering right
  Key(SDL_KEYUP, SDL_SCANCODE_RIGHT);
  Key(SDL_KEYUP, SDL_SCANCODE_UP);
  Frames(2);  // polled after one frame's step, read by the next
  EXPECT_FALSE(World().input().GetKey(engine::KeyCode::UpArrow));  // released through the window
  float turned = player->transform().eulerAngles().y - startYaw;
  while (turned > 180.0f) turned -= 360.0f;
  while (turned < -180.0f) turned += 360.0f;
  EXPECT_GT(turned, 10.0f);  // yaw grows to the right
  EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath("race-keyboard-drive.png")));
}

}  // namespace
