// The menus in a real window: the main menu over the stand, the car window with the car in its
// paint and its price, and a run from the menu into a race, pressing the windows' buttons.

#include "window/WindowFixture.h"

#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/window/VideoDecoding.h"
#include "platform/kit/data/PlayerProfile.h"
#include "race/GameController.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceSession.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/ui/Slider.h"
#include "platform/kit/data/GameOptions.h"
#include "settings/CarPreset.h"
#include "ui/AvatarUI.h"
#include "ui/MainMenuUI.h"
#include "ui/SelectCarMenuUI.h"
#include "ui/SelectTrackUI.h"
#include "ui/SettingsUI.h"
#include "ui/WindowsController.h"

#include <SDL.h>

#include <functional>

namespace {

// The pixel rectangles in the tests below are written for this size; a change here means measuring
// them again.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class MenuWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<scenes::RaceSession> session;
  std::unique_ptr<window::FrontEnd> front;

  // Prepares the session, opens the window and only then begins, so that the menu's first frame
  // already has a window to be drawn in.
  void Open(bool films = false) {
    scenes::RaceOptions options;
    options.contentDir = COUNTERSTEER_CONTENT_DIR;
    options.seed = 7;
    options.playerInMenus = true;
    options.driver = scenes::Autopilot();
    session = std::make_unique<scenes::RaceSession>(options);
    ASSERT_TRUE(session->Prepare()) << session->Error();
    front = windowtest::OpenWindow(kWidth, kHeight);
    ASSERT_TRUE(front);
    if (films) {
      // The decoder is installed with the session's own context current and before Begin, so it is
      // in place when the menu starts its intro.
      engine::ContextScope scope(session->Context());
      window::InstallVideoDecoder();
    }
    session->Begin();
  }
  // Opens no scope: code that looks up the current context, such as the profile or the mixer,
  // needs a ContextScope of its own around it.
  engine::World& World() { return session->Context().Get<engine::World>(); }
  // The world steps before the events are polled, so an event pushed before a call reaches the
  // world in the next call's step.
  void Frame() {
    session->Step();
    ASSERT_TRUE(front->PollEvents(World()));
    front->Draw(World());
  }
  // Frames until `ready` holds (at most `most`); answers whether it did.
  bool Until(const std::function<bool(const scenes::MainMenuObjects&)>& ready, int most = 200) {
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // menu's objects are looked up afresh on each pass, since windows and scenes change between
    // frames, and the scope closes before the session steps.
    for (int i = 0; i < most; ++i) {
      {
        engine::ContextScope scope(session->Context());
        if (ready(scenes::MainMenuObjects::Find(World()))) return true;
      }
      Frame();
    }
    return false;
  }
  // Presses the button once a player could (the window shown and the button interactable).
  bool Press(const std::function<engine::Button*(const scenes::MainMenuObjects&)>& which) {
    // `which` may answer null while its window is not up yet; that counts as not ready, and the
    // wait goes on. No frame runs between the last check and the press, so the button found is
    // still there. The press goes straight to the button, not through the mouse.
    engine::Button* button = nullptr;
    if (!Until([&](const scenes::MainMenuObjects& m) {
          button = which(m);
          return button && button->IsInteractable();
        }))
      return false;
    engine::ContextScope scope(session->Context());
    button->Press();
    return true;
  }
  // A frame like Frame's, but with Draw taken apart so that the pixels can be read and saved
  // before Present. It moves the session on by one step too.
  window::Pixels Shot(const std::string& name) {
    session->Step();
    front->PollEvents(World());
    front->Render(World());
    window::Pixels pixels = front->ReadPixels();
    EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath(name)));
    front->Present();
    return pixels;
  }
  // Looks at every second pixel of every second row, so the limits in the tests count samples,
  // about a quarter of the pixels: a rectangle of 360 x 100 gives 9000 samples. x1 and y1 are not
  // included.
  static int Count(const window::Pixels& p, int x0, int y0, int x1, int y1, const std::function<bool(windowtest::Rgb)>& test) {
    int n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) n += test(windowtest::PixelAt(p, x, y));
    return n;
  }
};

TEST_F(MenuWindowTest, TheMainMenuShowsItsButtonsMoneyAndVersionOverTheStand) {
  SKIP_WITHOUT_DISPLAY();
  Open();
  // The null check comes first, since the main menu may not be found in the early frames.
  ASSERT_TRUE(Until([](const scenes::MainMenuObjects& m) {
    return m.mainMenu && m.windows->CurrentWindow() == m.mainMenu && m.mainMenu->StartGameButton->IsInteractable();
  }));
  for (int i = 0; i < 15; ++i) Frame();  // the fade in
  const window::Pixels p = Shot("main_menu.png");
  // The orange "single player" button in the left column, the stand's car in the middle.
  EXPECT_GT(Count(p, 60, 250, 420, 350, [](windowtest::Rgb c) { return c.r > 0.85f && c.g > 0.35f && c.g < 0.6f && c.b < 0.2f; }), 200);
  // A sum over 0.45 is an average of 0.15 a channel, enough to tell the lit car from a dark
  // backdrop. 300 of the 33750 samples must reach it.
  EXPECT_GT(Count(p, 450, 250, 950, 520, [](windowtest::Rgb c) { return c.r + c.g + c.b > 0.45f; }), 300);
}

TEST_F(MenuWindowTest, TheIntroFilmPlaysOverTheShowroomThenTheStandShows) {
  SKIP_WITHOUT_DISPLAY();
  Open(true);
  // One frame before the search, so that the menu has had a step to set up its film.
  Frame();
  engine::VideoPlayer* intro = nullptr;
  {
    engine::ContextScope scope(session->Context());
    intro = World().FindObjectOfType<engine::VideoPlayer>();
  }
  ASSERT_TRUE(intro);
  ASSERT_TRUE(intro->isPlaying()) << "the shipped CarIntro.mp4 decodes";
  EXPECT_NEAR(intro->length(), 4.0, 0.05);
  // The film's gravel above its bend, where the showroom shows only its dark backdrop.
  const auto gravel = [](windowtest::Rgb c) { return c.g > c.b + 0.04f && c.g > 0.2f && c.g < 0.36f; };
  // Well into the film but before its end, so the picture below is the film's.
  for (int i = 0; i < 50; ++i) Frame();
  window::Pixels p = Shot("main_menu_intro.png");
  // The rectangle gives 12500 samples: over 5000 must be gravel now, and under 100 once the film
  // is gone.
  EXPECT_GT(Count(p, 450, 100, 950, 200, gravel), 5000);
  // Stops as soon as the film does; the limit keeps a film that hangs from blocking the test, and
  // the check after it tells the two apart.
  for (int i = 0; i < 160 && intro->isPlaying(); ++i) Frame();
  EXPECT_TRUE(intro->isFinished());
  // A few frames for the showroom to take the film's place.
  for (int i = 0; i < 5; ++i) Frame();
  p = Shot("main_menu_after_intro.png");
  EXPECT_LT(Count(p, 450, 100, 950, 200, gravel), 100);
  EXPECT_GT(Count(p, 450, 250, 950, 520, [](windowtest::Rgb c) { return c.r + c.g + c.b > 0.45f; }), 300) << "the stand's car";
}

TEST_F(MenuWindowTest, FromTheMenuThroughTheCarWindowWithItsPriceAndPaintIntoARace) {
  SKIP_WITHOUT_DISPLAY();
  Open();
  {
    engine::ContextScope scope(session->Context());
    // Enough for the roadster at 3000, with 500 left over to check after the purchase.
    kit::PlayerProfile::SetMoney(3500);
  }
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) { return m.mainMenu ? m.mainMenu->StartGameButton.Get() : nullptr; }));
  // Answers a button only while the track window is the current one, so the press waits for the
  // menu to change over.
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) {
    return m.windows->CurrentWindow() == m.tracks ? m.tracks->selectButton() : nullptr;
  }));
  // To the roadster (3000): two steps from the hatch.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) {
      // Each press waits until the button can be pressed again, so the second step is not lost.
      return m.windows->CurrentWindow() == m.cars ? m.cars->SetNextCarButton.Get() : nullptr;
    }));
  for (int i = 0; i < 20; ++i) Frame();  // the window's fade in and the camera's glide
  ui::SelectCarMenuUI* cars = nullptr;
  {
    engine::ContextScope scope(session->Context());
    // Kept for the checks up to the purchase; it belongs to the menu and is not used once the race
    // loads.
    cars = scenes::MainMenuObjects::Find(World()).cars;
    ASSERT_EQ(cars->SelectedCar->name(), "Roadster");
    EXPECT_EQ(cars->PriceText->text, "3000");
    EXPECT_TRUE(cars->PriceHolder->activeInHierarchy());
    EXPECT_EQ(cars->ButtonText->text, "BUY");
  }
  const window::Pixels p = Shot("car_window.png");
  // The expected colour is taken from the car's own data, so new paint values need no change here.
  const engine::Color paint = cars->SelectedCar->AvailibleColors()[0].Color();
  // Light and shade change the paint on the car, so the match is looser than for the flat swatch
  // below (0.12 against 0.08).
  EXPECT_GT(Count(p, 380, 150, 900, 480, [&](windowtest::Rgb c) { return windowtest::LitDistance(c, paint) < 0.12f; }), 150)
      << "the roadster in its first paint on the stand";
  // The paint tab slides the swatches into the figures' place, the chosen one first.
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) { return m.cars ? m.cars->ColorPanelTab.Get() : nullptr; }));
  // Time for the panel to finish sliding; the swatch is looked for at its final place.
  for (int i = 0; i < 40; ++i) Frame();
  const window::Pixels swatches = Shot("car_window_paint.png");
  EXPECT_GT(Count(swatches, 40, 540, 440, 700, [&](windowtest::Rgb c) { return windowtest::LitDistance(c, paint, 0.9f, 1.1f) < 0.08f; }), 100)
      << "the first swatch, in the roadster's first paint, in the panel's place";

  // Buy it, then choose it: the race loads and starts.
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) { return m.cars ? m.cars->selectButton() : nullptr; }));
  {
    engine::ContextScope scope(session->Context());
    // 3500 - 3000. The same button now reads SELECT, as the car is owned, and the next press
    // chooses it instead of buying.
    EXPECT_EQ(kit::PlayerProfile::Money(), 500);
    EXPECT_EQ(cars->ButtonText->text, "SELECT");
  }
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) { return m.cars ? m.cars->selectButton() : nullptr; }));
  bool racing = false;
  // Loading takes an unknown number of frames, so the player's car is looked for after each one,
  // up to 300.
  for (int i = 0; i < 300 && !racing; ++i) {
    Frame();
    engine::ContextScope scope(session->Context());
    racing = race::GameController::PlayerCar() != nullptr;
  }
  ASSERT_TRUE(racing);
  for (int i = 0; i < 40; ++i) Frame();
  Shot("menu_into_race.png");
  EXPECT_FALSE(session->InMenu());
}

TEST_F(MenuWindowTest, TheLeaderboardAndTheSettingsWindowsDraw) {
  SKIP_WITHOUT_DISPLAY();
  Open();
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) { return m.mainMenu ? m.mainMenu->LeaderButton.Get() : nullptr; }));
  // The window becomes current before it has faded in, hence the extra frames before the picture.
  ASSERT_TRUE(Until([](const scenes::MainMenuObjects& m) { return m.windows->CurrentWindow() == m.leader; }));
  for (int i = 0; i < 40; ++i) Frame();
  Shot("leaderboard.png");
  {
    engine::ContextScope scope(session->Context());
    scenes::MainMenuObjects::Find(World()).windows->OnBack();
  }
  // After OnBack this waits for the main menu to be current again before it presses the settings
  // button.
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) {
    return m.windows->CurrentWindow() == m.mainMenu ? m.mainMenu->SettingsButton.Get() : nullptr;
  }));
  for (int i = 0; i < 30; ++i) Frame();
  Shot("settings.png");
}

// The sound volume slider dragged with the window's mouse: the value, the stored preference and
// the mix follow, and the slider is drawn at its value (orange fill up to the handle, the bare
// track after it).
TEST_F(MenuWindowTest, TheSoundVolumeIsDraggedWithTheMouseAndDrawnAtItsValue) {
  SKIP_WITHOUT_DISPLAY();
  Open();
  ASSERT_TRUE(Press([](const scenes::MainMenuObjects& m) {
    return m.windows->CurrentWindow() == m.mainMenu ? m.mainMenu->SettingsButton.Get() : nullptr;
  }));
  // The track's rectangle is read after these frames, when the window has settled; the mouse
  // positions and the pixels checked later all come from it.
  for (int i = 0; i < 30; ++i) Frame();
  engine::Slider* slider = nullptr;
  engine::Rect track;
  {
    engine::ContextScope scope(session->Context());
    slider = scenes::MainMenuObjects::Find(World()).settings->SoundVolumeSlider.Get();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->IsInteractable());
    track = slider->TrackRect();
  }
  // SDL keeps motion and button events in different members of one union, so the position has to
  // go into the member that fits the type.
  const auto mouse = [](Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(x);
      e.motion.y = static_cast<int>(y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<int>(x);
      e.button.y = static_cast<int>(y);
    }
    SDL_PushEvent(&e);
  };
  const float y = track.center().y;
  // The pointer is moved onto the track before the button goes down there, as a hand would do it.
  mouse(SDL_MOUSEMOTION, track.min.x + track.size.x * 0.9f, y);
  Frame();
  mouse(SDL_MOUSEBUTTONDOWN, track.min.x + track.size.x * 0.9f, y);
  Frame();
  // A frame for each position, so that the slider is dragged through them and does not just jump
  // to the last.
  for (float along : {0.7f, 0.5f, 0.3f}) {
    mouse(SDL_MOUSEMOTION, track.min.x + track.size.x * along, y);
    Frame();
  }
  mouse(SDL_MOUSEBUTTONUP, track.min.x + track.size.x * 0.3f, y);
  // The release is polled in the first of these frames and acted on in a later step.
  for (int i = 0; i < 5; ++i) Frame();
  {
    engine::ContextScope scope(session->Context());
    // The margin allows for mouse positions being cut to whole pixels. The same 0.3 must arrive in
    // the slider, the stored preference and the mixer's group.
    EXPECT_NEAR(slider->value(), 0.3f, 0.01f);
    EXPECT_NEAR(engine::Prefs::Current().GetFloat(kit::GameOptions::kSoundVolumeKey), 0.3f, 0.01f);
    EXPECT_NEAR(engine::AudioMixer::Current().GroupVolume("SFX"), 0.3f, 0.01f);
  }
  const window::Pixels p = Shot("settings_volume.png");
  const auto orange = [](windowtest::Rgb c) { return c.r > 0.75f && c.g > 0.3f && c.g < 0.6f && c.b < 0.25f; };
  // The samples are taken in a thin band around the track's middle row, the one the mouse was
  // dragged along.
  const int row = static_cast<int>(y);
  const auto along = [&](float f) { return static_cast<int>(track.min.x + track.size.x * f); };
  // Both stretches keep clear of the handle at 0.3: the fill is checked from 0.03 to 0.2, the bare
  // track from 0.45 to 0.97.
  EXPECT_GT(Count(p, along(0.03f), row - 2, along(0.2f), row + 2, orange), 10) << "the fill before the handle";
  EXPECT_EQ(Count(p, along(0.45f), row - 2, along(0.97f), row + 2, orange), 0) << "the bare track after it";
}

}  // namespace
