// The race's screens as scene state: the live boards follow the race entity, the in-race menu
// pauses, restarts and leaves, the results pay once and name the winner for the winner camera,
// and the small start-screen and HUD components.

#include "race/RaceSceneFixture.h"
#include "scenes/AdsSceneContent.h"
#include "scenes/BannerClearance.h"
#include "platform/ads/LocalProvider.h"
#include "platform/engine/GameContext.h"
#include "settings/TrackPreset.h"
#include "platform/kit/data/WorldLoading.h"
#include "scenes/RaceRewards.h"

#include "kit/FakeRaceHost.h"
#include "platform/engine/Application.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UIFactory.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/EndGameStatisticsUI.h"
#include "platform/kit/RaceEndGameStatisticsUI.h"
#include "platform/kit/RaceRatingOfPlayersUI.h"
#include "platform/kit/RatingRows.h"
#include "platform/kit/data/PlayerProfile.h"
#include "presentation/xCameraControllerr.h"
#include "race/DriftRatingOfPlayersUI.h"
#include "race/RaceRatingPlayerUI.h"
#include "scenes/RaceScreens.h"
#include "scenes/ResultsCameraSwitch.h"
#include "ui/AttentionUI.h"
#include "ui/ControlUI.h"
#include "ui/InGameMenu.h"
#include "ui/TotalMoney.h"
#include "ui/WindowsController.h"

#include <cmath>
#include <limits>

namespace {

// Plays races in a test world and reads what the screens show: boards, pause menu, results, winner
// camera and small HUD components. A race test chooses a track, loads the scene and runs frames;
// buttons and keys then act on the live components, and many effects need further frames before
// they can be checked. Time scale, current race and profile are shared state outside the scene's
// objects. A restart or exit replaces those objects, so tests look them up again afterwards.
class RaceScreensTest : public racetest::RaceSceneTest {
 protected:
  // The track is chosen before loading because the scene is built for that choice. The three
  // frames let its components start before a test touches them.
  void Race(const char* track) {
    Choose(track);
    Load();
    Frames(3);
    ASSERT_NE(race::GameController::Instance(), nullptr);
  }

  // Looks the menu up afresh on each call, so a reload leaves no stale pointer behind. The result
  // is dereferenced unchecked: a race scene or the menu alone must have been built first.
  ui::InGameMenu& Menu() { return *world.FindObjectOfType<ui::InGameMenu>(); }

  // Opens the menu with its button; its buttons take presses once it has shown (real time).
  void OpenMenu() {
    Menu().PauseButton->Press();
    Frames(15);
  }
  // Presses a button of the open menu, then lets the press take effect.
  void Choose(engine::Ref<engine::Button>& button, int frames = 5) {
    // A button takes presses only when interactable, so a menu that is still opening fails here
    // and not later as a puzzling missing effect.
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->IsInteractable());
    button->Press();
    Frames(frames);
  }
  using racetest::RaceSceneTest::Choose;

  // Holds the key for one frame and keeps it up for the next, so pressing the same key again
  // counts as a new press.
  void Key(engine::KeyCode key) {
    world.input().SetKey(key, true);
    Frames(1);
    world.input().SetKey(key, false);
    Frames(1);
  }

  // Runs one frame at a time so that it stops as soon as the results show; the limit of 20000
  // frames ends a race that would not finish.
  void RunToResults() {
    Prepare(1);
    for (int i = 0; i < 20000 && !EndScreen()->Shown(); ++i) Frames(1);
    ASSERT_TRUE(EndScreen()->Shown());
  }
  kit::EndGameStatisticsUI* EndScreen() { return world.FindObjectOfType<kit::EndGameStatisticsUI>(); }

  // An unset reference gives a readable "(none)", so a missing text fails its comparison and does
  // not crash the test.
  static std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->text : std::string("(none)"); }
};

// Samples the race six times, 300 frames apart, and finds each row by its car's lap record, so a
// row is expected to stay with its car as places change. Every car has a row: with a maximum of 3,
// the rows from fourth place on are inactive but still carry the right text and position.
TEST_F(RaceScreensTest, TheRaceBoardFollowsTheStandingsAndHidesPlacesBeyondMaxPanels) {
  Race("Coastline");
  auto* board = world.FindObjectOfType<kit::RaceRatingOfPlayersUI>();
  ASSERT_NE(board, nullptr);
  board->MaxPanels = 3;
  int changes = 0;
  // Counts re-sorts, since a race in which the order stayed as it began would not show that the
  // board follows changes.
  engine::Subscription counted = Controller().RatingOfPlayersChanged->Subscribe([&] { ++changes; });
  Prepare(1);
  for (int check = 0; check < 6; ++check) {
    Frames(300);
    const std::vector<kit::Standing> standings = board->BoundEntity()->Standings();
    ASSERT_EQ(standings.size(), race::GameController::AllCars().size());
    for (std::size_t i = 0; i < standings.size(); ++i) {
      SCOPED_TRACE(i);
      engine::GameObject* row = board->RowOf(standings[i].laps);
      ASSERT_NE(row, nullptr);
      const auto* ui = row->GetComponent<race::RaceRatingPlayerUI>();
      EXPECT_EQ(TextOf(ui->PositionText), std::to_string(i + 1));
      EXPECT_EQ(TextOf(ui->PlayerNameText), standings[i].laps->PlayerName());
      EXPECT_EQ(row->activeSelf(), i < 3);
      // Position follows place, one offset per place: third place, i = 2, lies two offsets from
      // the first panel.
      EXPECT_FLOAT_EQ(row->GetComponent<engine::RectTransform>()->anchoredPosition.y,
                      board->FirstPanelPosition.y + board->OffsetToNextPosition.y * static_cast<float>(i));
    }
  }
  EXPECT_GT(changes, 0) << "the race re-sorted at least once";
  // The picture is set once, 0.05 s after the row was made: the car's paint.
  const kit::Standing first = board->BoundEntity()->Standings().front();
  const auto* ui = board->RowOf(first.laps)->GetComponent<race::RaceRatingPlayerUI>();
  EXPECT_EQ(ui->Img->color, first.laps->Car()->CurrentColor()->Color());
}

// Raises one car's score three times and reads its row straight after each change, with no frame
// in between, so the board has to update within the score change itself.
TEST_F(RaceScreensTest, TheDriftBoardShowsPlaceColonNameAndRoundsScoresHalfToEven) {
  Race("DriftPark");
  auto* board = world.FindObjectOfType<race::DriftRatingOfPlayersUI>();
  ASSERT_NE(board, nullptr);
  Frames(2);
  auto* entity = dynamic_cast<kit::DriftRaceEntity*>(race::GameController::RaceEntity());
  ASSERT_EQ(board->DriftRaceEntity, entity);
  const auto statistics = entity->DriftStatistics();
  ASSERT_GE(statistics.size(), 2u);
  EXPECT_EQ(board->PanelCarStatisticsDict.size(), statistics.size());
  // Taking the car in last place means that a "1:" in its row can come only from a re-sort, not
  // from the starting order.
  kit::CarStatisticsDriftRegime* last = statistics.back();
  struct Case {
    float score;
    std::string shown;
  };
  // The scores rise, so the car stays first through all three cases. 1e20 does not fit an int and
  // is shown as the largest one.
  for (const Case& c : {Case{2.5f, "2"}, Case{3.5f, "4"}, Case{1e20f, std::to_string(std::numeric_limits<int>::max())}}) {
    last->UpdateScore(c.score);  // climbs to first place at once: the rating re-sorts and the board follows
    const auto* row = board->PanelCarStatisticsDict.at(last).Get();
    EXPECT_EQ(TextOf(row->PlayerNameText), "1:" + last->PlayerName());
    EXPECT_EQ(TextOf(row->ScoreText), c.shown);
  }
  EXPECT_EQ(board->PanelCarStatisticsDict.size(), statistics.size()) << "rows are never removed";
}

// 2.5 lies midway between 2 and 3 and goes to 2, while 3.5 goes to 4 and -2.5 to -2. Values beyond
// the int range, infinity included, take the nearest limit, because converting them directly is
// undefined in C++. NaN has no nearest value and gives 0.
TEST(RoundScore, HalvesGoToTheEvenNeighbourAndOutOfRangeValuesAreClamped) {
  const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.4f, 0}, {std::nanf(""), 0},
                                         {1e20f, std::numeric_limits<int>::max()},
                                         {-1e20f, std::numeric_limits<int>::min()},
                                         {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()}};
  for (const auto& [score, shown] : cases) EXPECT_EQ(kit::RoundScore(score), shown) << score;
}

// The old board is held by a weak handle, which reads as empty once its object is destroyed. That
// shows the board is gone more surely than comparing addresses, which a new object may reuse.
TEST_F(RaceScreensTest, ARestartedRaceHasBoardsBoundToItsOwnEntityAndTheOldBoardsAreGone) {
  Race("Coastline");
  const kit::BaseRaceEntity* before = race::GameController::RaceEntity();
  engine::Ref<kit::RaceRatingOfPlayersUI> oldBoard(world.FindObjectOfType<kit::RaceRatingOfPlayersUI>());
  ASSERT_TRUE(oldBoard);
  OpenMenu();
  Choose(Menu().RestartButton);
  EXPECT_FALSE(oldBoard);
  auto* board = world.FindObjectOfType<kit::RaceRatingOfPlayersUI>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->BoundEntity(), race::GameController::RaceEntity());
  EXPECT_NE(board->BoundEntity(), nullptr);
  (void)before;
  // The board's subscriptions leave with it: a rating change after it is gone reaches nobody.
  world.Destroy(board->gameObject());
  // Lets the destruction take effect before the events are raised by hand; a handler left
  // subscribed would then run on a destroyed board.
  Frames(1);
  Controller().RatingOfPlayersChanged->Raise();
  race::GameController::RaceEntity()->MultiplayerCarAdded.Raise();
}

// Counts the finish of a game-time wait and of a real-time wait started together.
class Waits : public engine::Component {
 public:
  bool gameDone = false, realDone = false;
  // Both waits start in the same call with the same 0.2 s, so only the clock each one follows can
  // make them end apart.
  void Start() override {
    StartRoutine(Game());
    StartRoutine(Real());
  }
  engine::Routine Game() {
    co_await engine::WaitForSeconds(0.2f);
    gameDone = true;
  }
  engine::Routine Real() {
    co_await engine::WaitForSecondsRealtime(0.2f);
    realDone = true;
  }
};

// Pauses a running race and compares both clocks over 30 frames: fixed time and the player's car
// stand still while the real-time wait ends. The menu has to open on real time as well, since it
// would otherwise not appear at a time scale of 0. The second half walks into the settings and
// back out to show that leaving them does not end the pause.
TEST_F(RaceScreensTest, PauseStopsFixedStepsAndGameTimeWaitsWhileMenuWaitsRun) {
  Race("Coastline");
  Frames(200);
  ui::InGameMenu& menu = Menu();
  menu.PauseButton->Press();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(race::GameController::InPause());
  EXPECT_TRUE(menu.BlockerImage->activeSelf());
  // Added after the pause, so its game-time wait makes no progress until the race is resumed.
  auto& waits = world.CreateObject("Waits").AddComponent<Waits>();
  const double fixed = engine::Time::fixedTime();
  const glm::vec3 car = race::GameController::PlayerCar()->transform().position();
  Frames(30);
  // Compared exactly, because not a single fixed step may run during the pause.
  EXPECT_EQ(engine::Time::fixedTime(), fixed);
  EXPECT_EQ(race::GameController::PlayerCar()->transform().position(), car);
  EXPECT_TRUE(waits.realDone);
  EXPECT_FALSE(waits.gameDone);
  EXPECT_TRUE(menu.InGameMainMenu->gameObject().activeSelf());

  // Settings over the menu: Escape goes back to the menu, still paused; Escape again resumes.
  Frames(15);
  Choose(menu.SettingsButton, 20);
  EXPECT_EQ(ui::WindowsController::Instance()->CurrentWindow(), menu.InGameSettings.Get());
  Key(engine::KeyCode::Escape);
  Frames(20);
  EXPECT_EQ(ui::WindowsController::Instance()->CurrentWindow(), menu.InGameMainMenu.Get());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  Frames(15);
  Choose(menu.ContinueButton, 20);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(menu.BlockerImage->activeSelf());
  // The game-time wait needs 0.2 s of running time; the 20 frames after Continue and these 15
  // supply it.
  Frames(15);
  EXPECT_TRUE(waits.gameDone);
}

// The key is first shown to work during the race, so that its silence after the end means
// something. Raising the end event by hand spares the test a whole race. The pause button takes
// another path from the keys and still opens the menu.
TEST_F(RaceScreensTest, AfterTheEndTheKeysNoLongerOpenTheMenuButThePauseButtonDoes) {
  Race("Coastline");
  Key(engine::KeyCode::Escape);
  EXPECT_TRUE(Menu().InGameMainMenu->gameObject().activeSelf()) << "the key opens the menu during the race";
  Frames(15);
  Choose(Menu().ContinueButton, 20);
  EXPECT_FALSE(Menu().InGameMainMenu->gameObject().activeSelf());
  Controller().OnEndGameAction->Raise();
  Key(engine::KeyCode::Escape);
  Key(engine::KeyCode::JoystickButton7);
  EXPECT_FALSE(Menu().InGameMainMenu->gameObject().activeSelf());
  Menu().PauseButton->Press();
  EXPECT_TRUE(Menu().InGameMainMenu->gameObject().activeSelf());
}

// Escape pauses with "Continue" selected once the menu can be used, so Enter resumes; the
// settings window likewise starts from its first button.
TEST_F(RaceScreensTest, TheKeysAloneSelectInThePauseMenuAndItsSettingsAndEnterContinues) {
  Race("Coastline");
  ui::InGameMenu& menu = Menu();
  // Asks the event system on each call, because the selection moves whenever a window opens or
  // closes.
  const auto selected = [] { return engine::EventSystem::current()->selected(); };
  Key(engine::KeyCode::Escape);
  Frames(15);
  EXPECT_EQ(selected(), menu.ContinueButton.Get());
  Choose(menu.SettingsButton, 20);
  ASSERT_EQ(ui::WindowsController::Instance()->CurrentWindow(), menu.InGameSettings.Get());
  ASSERT_NE(selected(), nullptr);
  EXPECT_EQ(selected()->name(), "Controls Button");
  Key(engine::KeyCode::Escape);
  Frames(20);
  // Closing the settings hands the selection back to Continue, so Enter works with no arrow key or
  // pointer first.
  EXPECT_EQ(selected(), menu.ContinueButton.Get());
  Key(engine::KeyCode::Return);
  Frames(20);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(menu.InGameMainMenu->gameObject().activeSelf());
}

// The menu's ad manager keeps its top banner on screen through the race; the HUD, the boards,
// the pause menu and the results keep their texts and buttons out of its way, on a wide
// screen and on a phone-like one, in both regimes.
struct BannerCase {
  const char* track;
  int width, height;
};

// GoogleTest finds this function by argument lookup and uses it to print the case in failure
// messages in place of its raw bytes.
void PrintTo(const BannerCase& c, std::ostream* out) { *out << c.track << " at " << c.width << "x" << c.height; }

// The race fixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RaceBannerTest : public RaceScreensTest, public ::testing::WithParamInterface<BannerCase> {};

// Follows one race from countdown to results and checks four moments, since each has different
// screens showing. The screen size is set before the scene is loaded, so the layouts are built for
// it.
TEST_P(RaceBannerTest, NoTextOrButtonOfTheRaceScreensLiesUnderTheTopBanner) {
  const BannerCase c = GetParam();
  world.application().screenWidth = c.width;
  world.application().screenHeight = c.height;
  // Without a delay the banner is ready by the first check, which fails if none is shown.
  ads::LocalProvider::Current().behaviour.loadDelay = 0.0f;
  Choose(c.track);
  scenes::AddAdsObjects(world);  // made by the menu, kept across scene loads
  Frames(3);
  Load();
  const auto check = [&](const char* moment) {
    // Nothing can lie under a banner that is not there, so a missing one counts as a failure and
    // not as an empty pass.
    const std::optional<engine::Rect> banner = scenestest::ShownBanner(world);
    ASSERT_TRUE(banner) << moment;
    EXPECT_EQ(scenestest::UnderBanner(world, *banner), std::vector<std::string>{}) << moment;
  };
  Frames(25);
  check("the countdown");
  // Waits for the real start and not for a fixed number of frames, but for 500 at most, so a
  // countdown that does not end cannot hang the test.
  for (int i = 0; i < 500 && !race::GameController::RaceIsStarted(); ++i) Frames(1);
  Frames(30);
  check("the race");
  OpenMenu();
  check("the pause menu");
  Choose(Menu().ContinueButton, 20);
  RunToResults();
  Frames(30);
  check("the results");
}

INSTANTIATE_TEST_SUITE_P(Screens, RaceBannerTest,
                         ::testing::Values(BannerCase{"Coastline", 1280, 720}, BannerCase{"Coastline", 960, 640},
                                           BannerCase{"DriftPark", 1280, 720}, BannerCase{"DriftPark", 960, 640}),
                         [](const ::testing::TestParamInfo<BannerCase>& param) {
                           // Test names must be unique and made of letters, digits and
                           // underscores. The track alone would repeat, so the size is added:
                           // Coastline_1280x720.
                           return std::string(param.param.track) + "_" + std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height);
                         });

// Covers two ways out of the pause. Both must set the time scale back to 1: it belongs to the
// engine and outlives the scene, so a leftover 0 would freeze whatever is loaded next.
TEST_F(RaceScreensTest, RestartReloadsTheRaceUnpausedAndExitWithoutAMainMenuEndsTheSession) {
  Race("Coastline");
  const race::GameController* first = race::GameController::Instance();
  OpenMenu();
  Choose(Menu().RestartButton);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  ASSERT_NE(race::GameController::Instance(), nullptr);
  EXPECT_NE(race::GameController::Instance(), first);

  OpenMenu();
  // Runs no frames after the press, so the quit request must come from the press itself. No main
  // menu scene is registered in this test.
  Choose(Menu().ExitButton, 0);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(RaceScreensTest, ExitLoadsTheMainMenuSceneWhenTheGameHasOne) {
  // Registering a builder under this name is what makes Exit load a scene and not end the session.
  world.scenes().Register("MainMenuScene", [](engine::World& w) { w.CreateObject("Main Menu"); });
  Race("Coastline");
  OpenMenu();
  Choose(Menu().ExitButton);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "MainMenuScene");
  EXPECT_EQ(race::GameController::Instance(), nullptr);
  EXPECT_FALSE(engine::Application::quitRequested());
}

// A race host that counts the room leaves asked of it.
class LeavingHost : public kittest::FakeRaceHost {
 public:
  int leaves = 0;
  void LeaveRace() override { ++leaves; }
};

// Builds the menu without a race, against a host that reports multiplayer. The flag and the host
// are in place before the menu is built, since Restart must be off from its first frames. The time
// scale stays at 1 because a race shared with others cannot be stopped by one player.
TEST_F(RaceScreensTest, OnlineTheMenuOpensWithoutPausingRestartIsOffAndExitLeavesTheRoom) {
  kit::WorldLoading::SetIsMultiplayer(true);
  LeavingHost host;
  host.multiplayer = true;
  scenes::BuildRaceMenu(world);
  Frames(2);
  ui::InGameMenu& menu = Menu();
  EXPECT_FALSE(menu.RestartButton->interactable);
  OpenMenu();
  EXPECT_TRUE(menu.InGameMainMenu->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(menu.RestartButton->IsInteractable());
  Choose(menu.RestartCarButton, 1);  // no player car: nothing happens
  Choose(menu.ExitButton, 0);
  EXPECT_EQ(host.leaves, 1);
}

// Presses the button first with just the menu built, where the missing car must be tolerated, and
// then in a race. The count comes from the player's own car, so it rises only if the press reaches
// that car.
TEST_F(RaceScreensTest, RestartCarPutsThePlayersCarBackAndDoesNothingWithoutOne) {
  scenes::BuildRaceMenu(world);
  Frames(2);
  Menu().RestartCarButton->Press();  // no race, no car
  Race("Coastline");
  int resets = 0;
  engine::Subscription counted = race::GameController::PlayerCar()->OnResetPosition->Subscribe([&] { ++resets; });
  Menu().RestartCarButton->Press();
  EXPECT_EQ(resets, 1);
}

// Runs a paid race to its end, then checks the prize, the profile and the rows against the
// entity's standings. The winner shown by the results screen is passed on through a static handle,
// which the camera switch uses to turn on its rig.
TEST_F(RaceScreensTest, TheResultsPayOnceAndTheWinnerCameraFollowsTheFirstPlacedCar) {
  // Prizes are switched on in the context before the race starts; both tests that check money do
  // this.
  engine::GameContext::Current()->Get<scenes::RacePrizes>().pay = true;
  Race("Coastline");
  // Remembered before the race so that the checks compare the gain, whatever the profile held at
  // the start.
  const int money = kit::PlayerProfile::Money();
  auto* camera = world.FindObjectOfType<scenes::ResultsCameraSwitch>();
  ASSERT_NE(camera, nullptr);
  ASSERT_FALSE(camera->WinnerRig->activeSelf());
  RunToResults();
  auto* screen = dynamic_cast<kit::RaceEndGameStatisticsUI*>(EndScreen());
  ASSERT_NE(screen, nullptr);
  const std::vector<kit::Standing> standings = race::GameController::RaceEntity()->Standings();
  EXPECT_EQ(screen->Rows().size(), standings.size());
  int place = 0;
  // Turns the player's index in the standings into a place counted from 1. A place left at 0 means
  // the car was not found, and the check below stops the test.
  for (std::size_t i = 0; i < standings.size(); ++i)
    if (standings[i].laps->Car() == race::GameController::PlayerCar()) place = static_cast<int>(i) + 1;
  ASSERT_GT(place, 0);
  EXPECT_EQ(screen->PaidMoney(),
            scenes::RaceRewards::PlaceMoney(kit::WorldLoading::LoadingTrack()->MoneyForFirstPlace(), place));
  EXPECT_GT(screen->PaidMoney(), 0);
  EXPECT_EQ(kit::PlayerProfile::Money(), money + screen->PaidMoney());
  // Raises the end a second time, as a repeated event would; the balance must not grow by another
  // prize.
  Controller().OnEndGameAction->Raise();
  Frames(10);
  EXPECT_EQ(kit::PlayerProfile::Money(), money + screen->PaidMoney()) << "paid once";
  const auto* row = screen->Rows().front()->GetComponent<race::RaceRatingPlayerUI>();
  EXPECT_EQ(TextOf(row->PositionText), "1");
  EXPECT_EQ(row->theCar.Get(), &standings.front().laps->Car()->gameObject());

  kit::CarController* winner = kit::RaceEndGameStatisticsUI::Thecarr();
  ASSERT_EQ(winner, standings.front().laps->Car());
  // Gives the camera switch time to see the winner and turn on the rig, which was inactive before
  // the race ended.
  Frames(2);
  EXPECT_TRUE(camera->WinnerRig->activeSelf());
  const auto* rig = camera->WinnerRig->GetComponent<presentation::xCameraControllerr>();
  EXPECT_FLOAT_EQ(rig->SqrMinDistance, 2.0f * rig->MinDistanceForRotation);
  Frames(200);
  // A loose bound: after 200 frames the rig must have come near the winner, without fixing how it
  // frames the car.
  EXPECT_LT(glm::distance(rig->transform().position(), winner->transform().position()), 40.0f);
  // The winner is a weak handle: once its car is gone it reads as none.
  world.Destroy(winner->gameObject());
  Frames(1);
  EXPECT_EQ(kit::RaceEndGameStatisticsUI::Thecarr(), nullptr);
}

// No race is loaded here, so the rig has no car to follow. Over 20 frames it must cope with that
// and keep its position exactly.
TEST_F(RaceScreensTest, WithoutAWinnerTheWinnerRigStaysWhereItIs) {
  auto& rig = world.CreateObject("Rig").AddComponent<presentation::xCameraControllerr>();
  rig.transform().SetPosition({3.0f, 2.0f, 1.0f});
  Frames(20);
  EXPECT_EQ(rig.transform().position(), glm::vec3(3.0f, 2.0f, 1.0f));
  EXPECT_FLOAT_EQ(rig.SqrMinDistance, 0.2f);
}

// Plays the drift race to its results, where the rows come from the drift statistics and not from
// lap standings. The first row must match the front of that list and round the score as the live
// board does.
TEST_F(RaceScreensTest, TheDriftResultsListScoresAndPayTheDriftMoney) {
  engine::GameContext::Current()->Get<scenes::RacePrizes>().pay = true;
  Race("DriftPark");
  const int money = kit::PlayerProfile::Money();
  RunToResults();
  const auto* entity = dynamic_cast<kit::DriftRaceEntity*>(race::GameController::RaceEntity());
  ASSERT_NE(entity, nullptr);
  const auto* screen = EndScreen();
  ASSERT_EQ(screen->Rows().size(), entity->DriftStatistics().size());
  const auto* row = screen->Rows().front()->GetComponent<race::DriftRatingPlayerUI>();
  const kit::CarStatisticsDriftRegime* first = entity->DriftStatistics().front();
  EXPECT_EQ(TextOf(row->PlayerNameText), "1:" + first->PlayerName());
  EXPECT_EQ(TextOf(row->ScoreText), std::to_string(kit::RoundScore(first->TotalScore())));
  EXPECT_EQ(kit::PlayerProfile::Money(), money + screen->PaidMoney());
  // The game's prize: the place's share and the drift points' money.
  EXPECT_GE(screen->PaidMoney(), static_cast<int>(std::nearbyint(entity->PlayerDriftStatistics()->Money())));
  // The comparison above also holds when both sides are 0, so this one rules out an empty prize.
  EXPECT_GT(screen->PaidMoney(), 0);
}

TEST_F(RaceScreensTest, TheAttentionScreenLeavesOnAHeldKeyOnceAndTheMoneyLabelFollowsTheProfile) {
  // The screen loads its next scene by name, so a scene of that name has to be registered before
  // the key is held.
  world.scenes().Register("Next", [](engine::World& w) { w.CreateObject("Next Scene"); });
  auto& attention = world.CreateObject("Attention").AddComponent<ui::AttentionUI>();
  attention.NextSceneName = "Next";
  Frames(2);
  world.input().SetKey(engine::KeyCode::A, true);  // held from before: not "down" this frame
  Frames(1);
  Frames(3);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Next");
  world.input().SetKey(engine::KeyCode::A, false);

  auto& label = engine::UIFactory::CreateLabel(engine::UIFactory::CreateCanvas(world, "C").transform(), "Money", "");
  auto& money = label.gameObject().AddComponent<ui::TotalMoney>();
  money.TotalMoneyText = engine::Ref<engine::Text>(&label);
  money.addmoney = 250;
  kit::PlayerProfile::SetMoney(1000);
  Frames(1);
  EXPECT_EQ(label.text, "1000");
  // Adds the component's amount to the profile, 1000 + 250 = 1250, and the label shows the new sum
  // without another frame.
  money.setmoneyy();
  EXPECT_EQ(kit::PlayerProfile::Money(), 1250);
  EXPECT_EQ(label.text, "1250");
}

// Panels switch themselves on and off as the chosen control type changes, so an inactive panel
// must still hear of a change. The second panel keeps the default flag and stays hidden although
// its type is the chosen one.
TEST_F(RaceScreensTest, AControlPanelShowsForItsTypeAndOnlyOnPhonesWhenSoFlagged) {
  kit::GameOptions::SetCurrentControl(kit::ControlType::Arrows);
  engine::GameObject& arrows = world.CreateObject("Arrows");
  // Kept inactive while the component is added, so the flag is set before activation makes the
  // panel decide whether to show.
  arrows.SetActive(false);
  auto& panel = arrows.AddComponent<ui::ControlUI>();
  panel.ShowOnlyOnMobile = false;
  arrows.SetActive(true);
  EXPECT_TRUE(arrows.activeSelf());
  kit::GameOptions::SetCurrentControl(kit::ControlType::SteerWheel);
  EXPECT_FALSE(arrows.activeSelf());
  // The panel has just hidden itself; coming back shows that it still listens while inactive.
  kit::GameOptions::SetCurrentControl(kit::ControlType::Arrows);
  EXPECT_TRUE(arrows.activeSelf());

  engine::GameObject& phoneOnly = world.CreateObject("Phone Arrows");
  phoneOnly.SetActive(false);
  phoneOnly.AddComponent<ui::ControlUI>();  // ShowOnlyOnMobile by default
  phoneOnly.SetActive(true);
  EXPECT_FALSE(phoneOnly.activeSelf()) << "hidden on a computer even with its type chosen";
}

}  // namespace
