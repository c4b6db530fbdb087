// The race's screens in a real window: the live board and the HUD during a race, the pause
// menu over a paused race, and the results of both regimes with the winner camera. Each test
// saves its screenshot (build/screenshots) and checks what the screen must show.

#include "window/WindowFixture.h"

#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/EndGameStatisticsUI.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/RaceEndGameStatisticsUI.h"
#include "platform/kit/RaceRatingOfPlayersUI.h"
#include "presentation/xCameraControllerr.h"
#include "race/DriftRatingOfPlayersUI.h"
#include "race/GameController.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/data/PlayerProfile.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceHud.h"
#include "scenes/RaceSession.h"
#include "ui/InGameMenu.h"

#include <SDL.h>

namespace {

// Plays whole races in a window and checks them in two ways: by counting light pixels inside the
// rectangles that the UI elements report, and by querying the world's objects. A test opens
// session and window together, advances them with Frames, and takes a Shot that draws the current
// state without another step, so picture and layout agree. Tests of the results cut the race to
// one lap first, then run it until the end screen is up. Lookups through the engine's current
// context need a ContextScope, which helpers open for themselves and tests open in blocks around
// their own queries.
constexpr int kWidth = 1280, kHeight = 720;

class RaceScreensWindowTest : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture for each test, so no race or window carries over to the
  // next one.
  std::unique_ptr<scenes::RaceSession> session;
  std::unique_ptr<window::FrontEnd> front;

  void Open(const char* track) {
    scenes::RaceOptions options;
    options.contentDir = COUNTERSTEER_CONTENT_DIR;
    options.track = track;
    options.seed = 11;
    options.payPrizes = true;  // as `countersteer play` races
    session = std::make_unique<scenes::RaceSession>(options);
    ASSERT_TRUE(session->Prepare()) << session->Error();
    // The window is opened before Begin, and a failed assertion returns from here, so the race
    // never begins without a window.
    front = windowtest::OpenWindow(kWidth, kHeight);
    ASSERT_TRUE(front);
    session->Begin();
  }

  engine::World& World() { return session->Context().Get<engine::World>(); }

  // Frames as `countersteer play` runs them; only every `drawEvery`-th is drawn.
  void Frames(int n, int drawEvery = 1) {
    // Events are polled on every frame, drawn or not. The first frame is drawn and the last may
    // not be: Frames(450, 10) draws 45 times, at i = 0, 10, up to 440. drawEvery must not be zero.
    for (int i = 0; i < n; ++i) {
      session->Frame();
      ASSERT_TRUE(front->PollEvents(World()));
      if (i % drawEvery == 0) front->Draw(World());
    }
  }

  // Renders the current frame, saves it and answers its pixels.
  window::Pixels Shot(const char* name) {
    engine::ContextScope scope(session->Context());
    front->Render(World());
    // Pixels and screenshot are both taken between Render and Present, so they come from the same
    // drawn frame.
    window::Pixels p = front->ReadPixels();
    EXPECT_TRUE(front->SaveScreenshot(windowtest::ShotPath(name)));
    front->Present();
    return p;
  }

  // A one-lap race for every car, so that the results come quickly.
  void OneLap() {
    engine::ContextScope scope(session->Context());
    // Reaches only the cars that exist at the time of the call, which is why the tests run a few
    // frames after Open first. Each car must carry a PositioningCar.
    for (kit::CarController* car : race::GameController::AllCars())
      car->GetComponent<kit::PositioningCar>()->SetLapsCount(1);
  }

  void RunToResults() {
    // The cap of 20000 frames keeps a race that never finishes from hanging the test; the
    // assertion after the loop then reports it.
    for (int i = 0; i < 20000 && !EndScreenShown(); ++i) {
      session->Frame();
      // Nothing is drawn on the way to the results, and events are polled only at frames 0, 200,
      // 400 and so on.
      if (i % 200 == 0) {
        ASSERT_TRUE(front->PollEvents(World()));
      }
    }
    ASSERT_TRUE(EndScreenShown());
    Frames(250, 5);  // the winner camera settles on the winner
  }

  bool EndScreenShown() {
    engine::ContextScope scope(session->Context());
    const kit::EndGameStatisticsUI* screen = World().FindObjectOfType<kit::EndGameStatisticsUI>();
    // A screen that does not exist yet counts as not shown, so this can be asked from the first
    // frame on.
    return screen && screen->Shown();
  }

  // How many pixels of a screen rectangle are close to a colour.
  static int Count(const window::Pixels& p, const engine::Rect& r, bool (*match)(windowtest::Rgb)) {
    int n = 0;
    // Bounds are cut to whole pixels and clamped to the image, with the far edge left out: x from
    // -5.5 to 100.7 covers columns 0 to 99. A rectangle wholly outside the image gives 0.
    for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(p.height, static_cast<int>(r.max().y)); ++y)
      for (int x = std::max(0, static_cast<int>(r.min.x)); x < std::min(p.width, static_cast<int>(r.max().x)); ++x)
        n += match(windowtest::PixelAt(p, x, y));
    return n;
  }
  // All three channels must be bright, so a saturated colour such as pure yellow (1, 1, 0) does
  // not count.
  static bool Light(windowtest::Rgb c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; }
};

TEST_F(RaceScreensWindowTest, ARaceShowsTheBoardAndTheHudAroundAClearMiddle) {
  SKIP_WITHOUT_DISPLAY();
  Open("Coastline");
  Frames(450, 10);  // 6 s into the race
  const window::Pixels p = Shot("race-board-hud.png");
  engine::ContextScope scope(session->Context());
  const auto* board = World().FindObjectOfType<kit::RaceRatingOfPlayersUI>();
  ASSERT_NE(board, nullptr);
  ASSERT_NE(board->BoundEntity(), nullptr);
  // Every row of the board is drawn: its name in light text inside the row.
  int rows = 0;
  for (const kit::Standing& line : board->BoundEntity()->Standings()) {
    const engine::GameObject* row = board->RowOf(line.laps);
    ASSERT_NE(row, nullptr);
    const engine::Rect r = row->GetComponent<engine::RectTransform>()->screenRect();
    // The right edge must stay below 384 of the 1280 pixels.
    EXPECT_LT(r.max().x, kWidth * 0.3f) << "the board keeps to the left";
    EXPECT_GT(Count(p, r, Light), 40);
    ++rows;
  }
  // Catches standings that leave a car out, or an empty list, for which the loop above would check
  // nothing.
  EXPECT_EQ(rows, static_cast<int>(race::GameController::AllCars().size()));
  const scenes::RaceHud* hud = World().FindObjectOfType<scenes::RaceHud>();
  ASSERT_NE(hud, nullptr);
  EXPECT_FALSE(hud->SpeedText()->text.empty());
  EXPECT_FALSE(hud->GearText()->text.empty());
  const engine::Rect speed = hud->SpeedText()->rectTransform()->screenRect();
  // The text must start beyond x = 768 and y = 432.
  EXPECT_GT(speed.min.x, kWidth * 0.6f);
  EXPECT_GT(speed.min.y, kHeight * 0.6f);
  EXPECT_GT(Count(p, speed, Light), 100);
}

TEST_F(RaceScreensWindowTest, ThePauseMenuStandsOverAPausedRace) {
  SKIP_WITHOUT_DISPLAY();
  Open("Coastline");
  Frames(300, 10);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  // Frames steps the session before it polls, so the key press is read after the first step and
  // the second step is the first that can react to it.
  Frames(2);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  Frames(30);  // the menu's show animation runs on the real clock
  double fixed = 0.0;
  {
    engine::ContextScope scope(session->Context());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    // Sampled once the pause holds, then compared after 20 more frames; exact equality is right
    // because no step may add to it.
    fixed = engine::Time::fixedTime();
  }
  Frames(20);
  const window::Pixels p = Shot("race-pause-menu.png");
  engine::ContextScope scope(session->Context());
  EXPECT_EQ(engine::Time::fixedTime(), fixed) << "no physics step while paused";
  const auto* menu = World().FindObjectOfType<ui::InGameMenu>();
  ASSERT_NE(menu, nullptr);
  ui::Window* window = menu->InGameMainMenu.Get();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->gameObject().activeInHierarchy());
  const engine::Rect r = menu->ContinueButton->GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_GT(Count(p, r, Light), 100) << "the Continue button's caption shows";
}

TEST_F(RaceScreensWindowTest, TheRaceResultsListEveryCarAndTheWinnerCameraFollowsTheWinner) {
  SKIP_WITHOUT_DISPLAY();
  Open("Coastline");
  Frames(5);
  OneLap();
  RunToResults();
  const window::Pixels p = Shot("race-results.png");
  engine::ContextScope scope(session->Context());
  const auto* screen = World().FindObjectOfType<kit::RaceEndGameStatisticsUI>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Rows().size(), race::GameController::AllCars().size());
  for (const auto& row : screen->Rows()) {
    ASSERT_TRUE(row);
    const engine::Rect r = row->GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_GT(r.min.x, kWidth * 0.5f) << "the results keep to the right of the middle";
    EXPECT_GT(Count(p, r, Light), 40);
  }
  kit::CarController* winner = kit::RaceEndGameStatisticsUI::Thecarr();
  ASSERT_NE(winner, nullptr);
  // The winner named by the results screen must be the car that leads the race entity's own
  // standings.
  EXPECT_EQ(winner, race::GameController::RaceEntity()->Standings().front().laps->Car());
  const engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->gameObject().name(), "Winner Camera");
}

TEST_F(RaceScreensWindowTest, MainMenuFromTheResultsLeadsToTheMainMenuWithTheMoneyWon) {
  SKIP_WITHOUT_DISPLAY();
  Open("Coastline");
  {
    engine::ContextScope scope(session->Context());
    // The main menu scene has to be registered before the results' button is pressed, since that
    // button leads to it.
    scenes::RegisterMainMenuScene(World().scenes());
  }
  Frames(5);
  OneLap();
  RunToResults();
  int money = 0;
  {
    engine::ContextScope scope(session->Context());
    // Read while the results are still up and kept as a plain number, to be compared after the
    // scene has changed.
    money = kit::PlayerProfile::Money();
    // A balance of 0 would also make the text search below nearly meaningless, as "0" occurs in
    // many numbers.
    EXPECT_GT(money, 0);
    engine::GameObject* leave = nullptr;
    for (engine::Button* button : World().FindObjectsOfType<engine::Button>())
      if (button->gameObject().name() == "Main Menu Button") leave = &button->gameObject();
    ASSERT_NE(leave, nullptr);
    leave->GetComponent<engine::Button>()->Press();
  }
  Frames(120, 4);
  Shot("main-menu-after-race.png");
  engine::ContextScope scope(session->Context());
  // With the race scene left, no game controller may remain.
  EXPECT_EQ(race::GameController::Instance(), nullptr);
  bool shown = false;
  for (const engine::Text* text : World().FindObjectsOfType<engine::Text>())
    if (text->text.find(std::to_string(money)) != std::string::npos) shown = true;
  EXPECT_TRUE(shown) << "the main menu shows the money, " << money;
}

TEST_F(RaceScreensWindowTest, TheDriftResultsListTheScores) {
  SKIP_WITHOUT_DISPLAY();
  Open("DriftPark");
  Frames(5);
  OneLap();
  RunToResults();
  const window::Pixels p = Shot("drift-results.png");
  engine::ContextScope scope(session->Context());
  const auto* screen = World().FindObjectOfType<kit::EndGameStatisticsUI>();
  ASSERT_NE(screen, nullptr);
  // Must stop the test when there are no rows, because front() on an empty list is undefined.
  ASSERT_FALSE(screen->Rows().empty());
  const engine::Rect r = screen->Rows().front()->GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_GT(Count(p, r, Light), 40);
}

}  // namespace
