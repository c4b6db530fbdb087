// The main-menu scene stepped frame by frame, its windows pressed as a player presses them:
// every window and back again, buying with and without the money (and twice in one frame),
// paint that outlives the game, locked tracks, the online flag, and the car window's limits.

#include "platform/engine/GameContext.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UIFactory.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/World.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "scenes/BannerClearance.h"
#include "scenes/MainMenuScene.h"
#include "scenes/RaceChoice.h"
#include "scenes/RaceRewards.h"
#include "services/RankingViewData.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"
#include "ui/AvatarUI.h"
#include "ui/CarParamsUI.h"
#include "ui/CarSetColorUI.h"
#include "ui/MainMenuUI.h"
#include "ui/SelectCarMenuUI.h"
#include "ui/SelectTrackUI.h"
#include "ui/SettingsUI.h"
#include "ui/WindowsController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using scenes::MainMenuObjects;

// One game at the main menu: its own context, the shipped content, a profile (in memory, or a
// file that outlives the game).
struct MenuGame {
  engine::GameContext context;
  scenes::RaceChoice content;

  explicit MenuGame(std::optional<fs::path> profile = std::nullopt) {
    engine::ContextScope scope(context);
    if (profile) context.Emplace<engine::Prefs>(*profile);
    EXPECT_TRUE(content.LoadContent(COUNTERSTEER_CONTENT_DIR)) << content.Error();
    engine::World& world = context.Get<engine::World>();
    world.application().screenWidth = 1920;
    world.application().screenHeight = 1080;
    world.scenes().LoadScene(scenes::RegisterMainMenuScene(world.scenes()));
    world.Step(0.02f);
  }
  engine::World& World() { return context.Get<engine::World>(); }
  MainMenuObjects Menu() { return MainMenuObjects::Find(World()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) World().Step(0.02f);
  }
  ui::Window* Current() { return Menu().windows ? Menu().windows->CurrentWindow() : nullptr; }
  // Frames until the window is current and the button can be pressed; then presses it.
  void Press(ui::Window* window, const std::function<engine::Button*()>& which) {
    for (int i = 0; i < 100; ++i) {
      engine::Button* button = which();
      if (Current() == window && button && button->IsInteractable()) {
        button->Press();
        Frames(1);
        return;
      }
      Frames(1);
    }
    ADD_FAILURE() << "the button never became pressable on " << (window ? window->name() : "-");
  }
  void Tap(engine::KeyCode key) {
    World().input().SetKey(key, true);
    Frames(1);
    World().input().SetKey(key, false);
    Frames(1);
  }
  // Waits until the window is current and shown.
  bool Reach(ui::Window* window) {
    for (int i = 0; i < 100; ++i) {
      if (Current() == window && window->gameObject().activeInHierarchy()) {
        Frames(20);
        return true;
      }
      Frames(1);
    }
    return false;
  }
  void ToCarWindow() {
    MainMenuObjects m = Menu();
    Press(m.mainMenu, [m] { return m.mainMenu->StartGameButton.Get(); });
    Press(m.tracks, [m] { return m.tracks->selectButton(); });
    ASSERT_TRUE(Reach(m.cars));
  }
  // Steps the car window to the named car.
  void ShowCar(const std::string& name) {
    ui::SelectCarMenuUI* cars = Menu().cars;
    for (int i = 0; i < 10 && cars->SelectedCar->name() != name; ++i) cars->SetNextCarButton->Press();
    ASSERT_EQ(cars->SelectedCar->name(), name);
  }
};

class MainMenuTest : public ::testing::Test {
 protected:
  MenuGame game;
  engine::ContextScope scope{game.context};
};

TEST_F(MainMenuTest, EveryWindowOpensFromTheMenuAndBackByKeysAndButtons) {
  MainMenuObjects m = game.Menu();
  ASSERT_TRUE(m.Loaded());
  ASSERT_TRUE(game.Reach(m.mainMenu));
  EXPECT_EQ(m.mainMenu->gameObject().world().FindObjectOfType<ui::SettingsUI>(), nullptr) << "only the menu is shown";

  struct Case {
    engine::Button* button;
    ui::Window* window;
    bool byKey;
  };
  for (const Case& c : {Case{m.mainMenu->SettingsButton.Get(), m.settings, true},
                        Case{m.mainMenu->LeaderButton.Get(), m.leader, false},
                        Case{m.mainMenu->AvatarButton.Get(), m.avatar, true},
                        Case{m.mainMenu->AvatarButtonn.Get(), m.avatar, false},
                        Case{m.mainMenu->StartMultiplayerButton.Get(), m.multiplayer, true}}) {
    SCOPED_TRACE(c.window->name());
    game.Press(m.mainMenu, [&] { return c.button; });
    ASSERT_TRUE(game.Reach(c.window));
    EXPECT_TRUE(m.windows->BackButton->activeSelf());
    if (c.byKey) game.Tap(engine::KeyCode::Escape);
    else m.windows->OnBack();
    ASSERT_TRUE(game.Reach(m.mainMenu));
    EXPECT_FALSE(m.windows->BackButton->activeSelf());
  }
  // The coins button does nothing of the menu's own.
  m.mainMenu->CoinsButton->Press();
  game.Frames(5);
  EXPECT_EQ(game.Current(), m.mainMenu);

  // Into the track and car windows and back out again.
  game.Press(m.mainMenu, [&] { return m.mainMenu->StartGameButton.Get(); });
  ASSERT_TRUE(game.Reach(m.tracks));
  game.Tap(engine::KeyCode::Return);  // Submit chooses the shown track
  ASSERT_TRUE(game.Reach(m.cars));
  game.Tap(engine::KeyCode::Escape);
  ASSERT_TRUE(game.Reach(m.tracks));
  game.Tap(engine::KeyCode::Escape);
  ASSERT_TRUE(game.Reach(m.mainMenu));
  EXPECT_TRUE(m.cars->CarInScene) << "the stand model stays after the window closed";
}

TEST_F(MainMenuTest, TheLeaderboardLogsInWhenOpenedAndShowsTheBoard) {
  MainMenuObjects m = game.Menu();
  EXPECT_FALSE(m.leader->transform().Find("Board")->gameObject().activeSelf()) << "no back-end before the window opens";
  game.Press(m.mainMenu, [&] { return m.mainMenu->LeaderButton.Get(); });
  ASSERT_TRUE(game.Reach(m.leader));
  // The embedded back-end answers on its worker thread; frames deliver the answers.
  const std::string empty = "No drift scores on the board yet: race a drift track!";
  for (int i = 0; i < 500 && m.leader->MessageText->text != empty; ++i) {
    game.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(m.leader->MessageText->text, empty);
  int rows = 0;
  for (const RankingViewData* row : game.World().FindObjectsOfType<RankingViewData>()) rows += row != nullptr;
  EXPECT_EQ(rows, 5);
}

TEST_F(MainMenuTest, TheKeyboardAloneGoesFromTheMenuToTheRaceWithEachKeyActingOnce) {
  MainMenuObjects m = game.Menu();
  ASSERT_TRUE(game.Reach(m.mainMenu));
  // The first button is selected as the menu shows, so Enter alone starts a game.
  EXPECT_EQ(engine::EventSystem::current()->selected(), m.mainMenu->StartGameButton.Get());
  game.Tap(engine::KeyCode::Return);
  ASSERT_TRUE(game.Reach(m.tracks));
  // A click leaves the arrow selected; Enter then still only chooses the track, once.
  m.tracks->NextTrackButton->Select();
  game.Frames(1);
  EXPECT_EQ(engine::EventSystem::current()->selected(), nullptr);
  game.Tap(engine::KeyCode::Return);
  ASSERT_TRUE(game.Reach(m.cars));
  EXPECT_EQ(m.tracks->SelectedTrack->name(), "Coastline");
  game.Tap(engine::KeyCode::RightArrow);
  EXPECT_EQ(m.cars->CurrentCarIndex, 1);
  game.Tap(engine::KeyCode::Return);  // the coupe, unlocked: chosen for the race
  ASSERT_NE(kit::WorldLoading::PlayerCar(), nullptr);
  EXPECT_EQ(kit::WorldLoading::PlayerCar()->name(), "Coupe");
}

// Each time the menu or the settings show, their first control takes the selection once they
// can be used (not while they fade in), so the keys act on the window in front.
TEST_F(MainMenuTest, TheMenuAndTheSettingsSelectTheirFirstControlEachTimeTheyShow) {
  MainMenuObjects m = game.Menu();
  const auto selected = [] { return engine::EventSystem::current()->selected(); };
  ASSERT_TRUE(game.Reach(m.mainMenu));
  EXPECT_EQ(selected(), m.mainMenu->StartGameButton.Get());
  game.Press(m.mainMenu, [&] { return m.mainMenu->SettingsButton.Get(); });
  ASSERT_TRUE(game.Reach(m.settings));
  EXPECT_EQ(selected(), m.settings->QualityDropdown.Get());
  game.Tap(engine::KeyCode::Escape);
  ASSERT_TRUE(game.Reach(m.mainMenu));
  EXPECT_EQ(selected(), m.mainMenu->StartGameButton.Get()) << "back on the menu, Enter starts a game again";
  // A control the player picked stays picked.
  m.mainMenu->LeaderButton->Select();
  game.Frames(5);
  EXPECT_EQ(selected(), m.mainMenu->LeaderButton.Get());
}

// The intro film plays when the menu first opens in a run; back at the menu (after a race) the
// stand shows at once. A new run plays it again.
TEST_F(MainMenuTest, TheIntroFilmPlaysOnTheFirstMenuOfARunOnly) {
  const auto films = [](MenuGame& g) {
    engine::ContextScope scope(g.context);
    return g.World().FindObjectsOfType<engine::VideoPlayer>(true).size();
  };
  EXPECT_EQ(films(game), 1u);
  {
    engine::ContextScope scope(game.context);
    game.World().scenes().LoadScene(scenes::RegisterMainMenuScene(game.World().scenes()));
    game.Frames(3);
    ASSERT_TRUE(game.Menu().Loaded());
  }
  EXPECT_EQ(films(game), 0u);
  MenuGame next;
  EXPECT_EQ(films(next), 1u);
}

// The top banner stays where the ads put it for the whole game; every window of the menu keeps
// its texts and buttons out of its way, on a wide screen and on a phone-like one.
TEST(MainMenuBanner, NoTextOrButtonOfTheMenusLiesUnderTheTopBanner) {
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{960, 640}}) {
    MenuGame game;
    engine::ContextScope scope(game.context);
    game.World().application().screenWidth = width;
    game.World().application().screenHeight = height;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height);
    MainMenuObjects m = game.Menu();
    const auto check = [&](ui::Window* window) {
      ASSERT_TRUE(game.Reach(window)) << window->name();
      game.Frames(30);
      const std::optional<engine::Rect> banner = scenestest::ShownBanner(game.World());
      ASSERT_TRUE(banner) << screen;
      EXPECT_EQ(scenestest::UnderBanner(game.World(), *banner), std::vector<std::string>{}) << window->name() << " at " << screen;
    };
    const auto back = [&] {
      game.Tap(engine::KeyCode::Escape);
      check(m.mainMenu);
    };
    check(m.mainMenu);
    game.Press(m.mainMenu, [&] { return m.mainMenu->SettingsButton.Get(); });
    check(m.settings);
    back();
    game.Press(m.mainMenu, [&] { return m.mainMenu->LeaderButton.Get(); });
    check(m.leader);
    back();
    game.Press(m.mainMenu, [&] { return m.mainMenu->AvatarButton.Get(); });
    check(m.avatar);
    back();
    game.Press(m.mainMenu, [&] { return m.mainMenu->StartGameButton.Get(); });
    check(m.tracks);
    game.Press(m.tracks, [&] { return m.tracks->selectButton(); });
    check(m.cars);
  }
}

TEST_F(MainMenuTest, TheVersionLabelAndTheMoneyReadoutFollowTheProfile) {
  game.Frames(2);
  std::string version, money;
  for (engine::Text* t : game.World().FindObjectsOfType<engine::Text>()) {
    if (t->name() == "VersionText") version = t->text;
    if (t->name() == "MoneyText") money = t->text;
  }
  EXPECT_EQ(version.rfind("Demo version: ", 0), 0u) << version;
  EXPECT_EQ(money, "$ 0");
  kit::PlayerProfile::SetMoney(1234);
  for (engine::Text* t : game.World().FindObjectsOfType<engine::Text>())
    if (t->name() == "MoneyText") {
      EXPECT_EQ(t->text, "$ 1234");
    }
}

TEST_F(MainMenuTest, ACarIsBoughtOnceWithEnoughMoneyAndNotWithout) {
  game.ToCarWindow();
  ui::SelectCarMenuUI* cars = game.Menu().cars;
  game.ShowCar("Roadster");  // 3000
  EXPECT_TRUE(cars->LockedHolder->activeSelf());
  EXPECT_TRUE(cars->PriceHolder->activeSelf());
  EXPECT_EQ(cars->PriceText->text, "3000");
  EXPECT_EQ(cars->ButtonText->text, "BUY");
  EXPECT_FALSE(cars->selectButton()->interactable) << "2999 short";
  cars->selectButton()->onClick.Invoke();  // even pressed by force, nothing is bought
  EXPECT_FALSE(kit::PlayerProfile::IsBought("Roadster"));

  kit::PlayerProfile::SetMoney(7000);
  cars->setCar();
  ASSERT_TRUE(cars->selectButton()->interactable);
  // Two presses in one frame charge once.
  cars->selectButton()->Press();
  cars->selectButton()->Press();
  EXPECT_EQ(kit::PlayerProfile::Money(), 4000);
  EXPECT_TRUE(kit::PlayerProfile::IsBought("Roadster"));
  EXPECT_EQ(engine::Prefs::Current().GetInt("Roadster_Bought", -1), 0) << "the marker is the key, value 0";
  EXPECT_FALSE(cars->LockedHolder->activeSelf());
  EXPECT_EQ(cars->ButtonText->text, "SELECT");

  // A car that waits for a track shows the track and its regime, and cannot be pressed.
  game.ShowCar("GT");
  EXPECT_TRUE(cars->CompleteTrackHolder->activeSelf());
  EXPECT_FALSE(cars->PriceHolder->activeSelf());
  EXPECT_EQ(cars->CompleteTrackText->text, "Hairpin Valley: Race");
  EXPECT_FALSE(cars->selectButton()->interactable);
  EXPECT_EQ(cars->ButtonText->text, "LOCKED");
}

TEST_F(MainMenuTest, LockedTracksShowTheirPriceOrTheTrackToCompleteAndTheBestTime) {
  MainMenuObjects m = game.Menu();
  game.Press(m.mainMenu, [&] { return m.mainMenu->StartGameButton.Get(); });
  ASSERT_TRUE(game.Reach(m.tracks));
  kit::PlayerProfile::SubmitRaceTime("Coastline", 83.456f);
  m.tracks->PrevTrack();
  m.tracks->NextTrack();
  EXPECT_EQ(m.tracks->SelectedTrack->name(), "Coastline");
  EXPECT_EQ(m.tracks->BestText->text, "Best time: 1:23.46");
  EXPECT_FALSE(m.tracks->LockedHolder->activeSelf());
  struct Case {
    const char* track;
    bool price;
    const char* text;
  };
  for (const Case& c : {Case{"HairpinValley", true, "5000"}, Case{"HairpinDrift", false, "Drift Park: Drift"}}) {
    SCOPED_TRACE(c.track);
    for (int i = 0; i < 5 && m.tracks->SelectedTrack->name() != c.track; ++i) m.tracks->NextTrackButton->Press();
    ASSERT_EQ(m.tracks->SelectedTrack->name(), c.track);
    EXPECT_TRUE(m.tracks->LockedHolder->activeSelf());
    EXPECT_EQ(m.tracks->PriceHolder->activeSelf(), c.price);
    EXPECT_EQ(m.tracks->CompleteTrackHolder->activeSelf(), !c.price);
    EXPECT_EQ(c.price ? m.tracks->PriceText->text : m.tracks->CompleteTrackText->text, c.text);
    EXPECT_FALSE(m.tracks->selectButton()->interactable);
    game.Tap(engine::KeyCode::Return);
    EXPECT_EQ(game.Current(), m.tracks) << "a locked track is not chosen";
  }
  // Completing the drift park opens the drift hairpin.
  kit::PlayerProfile::SetCompleted("DriftPark");
  m.tracks->PrevTrack();
  m.tracks->NextTrack();
  EXPECT_FALSE(m.tracks->LockedHolder->activeSelf());
  EXPECT_TRUE(m.tracks->selectButton()->interactable);
}

TEST_F(MainMenuTest, SinglePlayerAfterOnlineClearsTheFlagBeforeTheTrackWindowOpens) {
  MainMenuObjects m = game.Menu();
  kit::WorldLoading::SetIsMultiplayer(true);
  bool flagWhenOpened = true;
  m.tracks->EnabledAction = [&] { flagWhenOpened = kit::WorldLoading::IsMultiplayer(); };
  game.Press(m.mainMenu, [&] { return m.mainMenu->StartGameButton.Get(); });
  ASSERT_TRUE(game.Reach(m.tracks));
  EXPECT_FALSE(flagWhenOpened);
  game.Press(m.tracks, [&] { return m.tracks->selectButton(); });
  ASSERT_TRUE(game.Reach(m.cars));
  // The regime's cars, from the first.
  EXPECT_EQ(m.cars->CurrentCarIndex, 0);
  EXPECT_EQ(m.cars->SelectedCar, kit::WorldLoading::AvailableCars().front().get());
}

TEST_F(MainMenuTest, TheCarWindowKeepsItsIndexWithinTheListAndShowsNothingForAnEmptyOne) {
  game.ToCarWindow();
  ui::SelectCarMenuUI* cars = game.Menu().cars;
  const int count = static_cast<int>(kit::WorldLoading::AvailableCars().size());
  cars->PrevCar();
  EXPECT_EQ(cars->CurrentCarIndex, count - 1) << "previous from the first is the last";
  cars->NextCar();
  EXPECT_EQ(cars->CurrentCarIndex, 0) << "next from the last is the first";
  // One push of the arrow key steps one car.
  game.World().input().SetKey(engine::KeyCode::RightArrow, true);
  game.Frames(5);
  game.World().input().SetKey(engine::KeyCode::RightArrow, false);
  game.Frames(1);
  EXPECT_EQ(cars->CurrentCarIndex, 1);

  cars->CurrentCarIndex = count + 3;  // beyond the list: back to the first on enable
  cars->gameObject().SetActive(false);
  cars->gameObject().SetActive(true);
  EXPECT_EQ(cars->CurrentCarIndex, 0);

  engine::LogCapture log;
  kit::WorldLoading::AvailableCars().clear();
  cars->gameObject().SetActive(false);
  cars->gameObject().SetActive(true);
  EXPECT_EQ(cars->SelectedCar, nullptr);
  EXPECT_FALSE(cars->selectButton()->interactable);
  cars->NextCar();
  cars->PrevCar();
  EXPECT_EQ(cars->CurrentCarIndex, 0);
  bool logged = false;
  for (const auto& line : log.Lines()) logged |= line.level == engine::LogLevel::Error && line.text.find("no cars") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MainMenuTest, AStandModelThatCannotBePaintedIsLoggedAndSkipped) {
  // The hatch's stand model, replaced by one without a paint interface.
  const GameBalance::CarPreset* hatch = GameBalance::AssetDatabase::Current().Find<GameBalance::CarPreset>("Hatch").get();
  engine::Templates::Current().Register(hatch->CarTemplateForSelectMenu().name, [](engine::GameObject&) {});
  engine::LogCapture log;
  game.ToCarWindow();
  ui::SelectCarMenuUI* cars = game.Menu().cars;
  ASSERT_EQ(cars->SelectedCar, hatch);
  EXPECT_TRUE(cars->CarInScene);
  EXPECT_EQ(cars->CarSetColorPanel->CarOnScene, nullptr);
  bool logged = false;
  for (const auto& line : log.Lines()) logged |= line.text.find("cannot be painted") != std::string::npos;
  EXPECT_TRUE(logged);
  cars->CarSetColorPanel->Colors[1]->GetButton()->Press();  // still stored, nothing painted
  EXPECT_EQ(kit::PlayerProfile::GetCarColorIndex(*hatch), 1);
}

TEST_F(MainMenuTest, ACarWaitingForADeletedTrackStaysLockedWithAnEmptyCondition) {
  game.ToCarWindow();
  ui::SelectCarMenuUI* cars = game.Menu().cars;
  ASSERT_TRUE(GameBalance::AssetDatabase::Current().Delete("HairpinValley"));  // the GT's condition
  engine::LogCapture log;
  game.ShowCar("GT");
  EXPECT_TRUE(cars->LockedHolder->activeSelf());
  EXPECT_TRUE(cars->CompleteTrackHolder->activeSelf());
  EXPECT_EQ(cars->CompleteTrackText->text, "");
  EXPECT_FALSE(cars->selectButton()->interactable);
  bool logged = false;
  for (const auto& line : log.Lines()) logged |= line.text.find("names none") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MainMenuTest, TheCarWindowsTabsSlideItsPanelsAndMarkerInRealTimeAndTheWindowSlidesThemIn) {
  MainMenuObjects m = game.Menu();
  game.Press(m.mainMenu, [m] { return m.mainMenu->StartGameButton.Get(); });
  game.Press(m.tracks, [m] { return m.tracks->selectButton(); });
  ui::SelectCarMenuUI* cars = m.cars;
  engine::RectTransform& slot = engine::RectOf(cars->transform().Find("CarPanels")->gameObject());
  const float parked = slot.anchoredPosition.y;  // below, while the window waits for its show
  game.Frames(8);                                // the show has begun: the panels rise
  const float rising = slot.anchoredPosition.y;
  ASSERT_TRUE(game.Reach(cars));
  const float rest = slot.anchoredPosition.y;
  EXPECT_LT(rising, parked);
  EXPECT_GT(rising, rest);
  EXPECT_NEAR(parked - rest, 420.0f, 1e-3f);

  engine::RectTransform& params = engine::RectOf(cars->CarParammsPanel->gameObject());
  engine::RectTransform& paint = engine::RectOf(cars->CarSetColorPanel->gameObject());
  const glm::vec2 shown = engine::RectOf(*cars->ShownPanelPos).anchoredPosition;
  const glm::vec2 hidden = engine::RectOf(*cars->HiddenPanelPos).anchoredPosition;
  engine::RectTransform& marker = engine::RectOf(*cars->SelectedButtonBackground);
  const float paramsTab = engine::RectOf(*cars->ParamsPanelTab).anchoredPosition.x;
  const float paintTab = engine::RectOf(*cars->ColorPanelTab).anchoredPosition.x;
  EXPECT_EQ(params.anchoredPosition, shown) << "the figures first";
  EXPECT_EQ(paint.anchoredPosition, hidden);
  EXPECT_FLOAT_EQ(marker.anchoredPosition.x, paramsTab);

  // The paint tab, in a paused game: the panels and the marker move all the same, a part of
  // the way each frame, and come to rest exactly.
  engine::Time::SetTimeScale(0.0f);
  cars->ColorPanelTab->Press();
  game.Frames(1);
  EXPECT_LT(paint.anchoredPosition.y, hidden.y);
  EXPECT_GT(paint.anchoredPosition.y, shown.y);
  EXPECT_GT(params.anchoredPosition.y, shown.y);
  EXPECT_GT(marker.anchoredPosition.x, paramsTab);
  EXPECT_LT(marker.anchoredPosition.x, paintTab);
  // Back to the figures half way: that movement stops, and the other begins from where it is.
  const float paintHalfWay = paint.anchoredPosition.y;
  cars->ParamsPanelTab->Press();
  game.Frames(1);
  EXPECT_GT(paint.anchoredPosition.y, paintHalfWay);
  cars->ColorPanelTab->Press();
  game.Frames(60);
  EXPECT_EQ(paint.anchoredPosition, shown);
  EXPECT_EQ(params.anchoredPosition, hidden);
  EXPECT_FLOAT_EQ(marker.anchoredPosition.x, paintTab);
  EXPECT_FALSE(cars->IsRunning(*cars->MovePanelsRoutine));
  engine::Time::SetTimeScale(1.0f);

  // Closed and opened again: the paint tab is still the chosen one, its panel in view.
  game.Tap(engine::KeyCode::Escape);
  ASSERT_TRUE(game.Reach(m.tracks));
  game.Tap(engine::KeyCode::Return);
  ASSERT_TRUE(game.Reach(cars));
  EXPECT_EQ(paint.anchoredPosition, shown);
  EXPECT_FLOAT_EQ(marker.anchoredPosition.x, paintTab);
}

TEST(MainMenuPaint, TheChosenPaintOutlivesTheGameAndIsTheRacesToo) {
  const fs::path dir = fs::temp_directory_path() / ("countersteer-menu-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path profile = dir / "profile.db";
  GameBalance::CarColorPreset chosen;
  {
    MenuGame game(profile);
    engine::ContextScope scope(game.context);
    game.ToCarWindow();
    ui::SelectCarMenuUI* cars = game.Menu().cars;
    game.ShowCar("Roadster");  // not bought: the paint is still stored
    ui::CarSetColorUI* colors = cars->CarSetColorPanel.Get();
    ASSERT_GE(colors->Colors.size(), 3u);
    EXPECT_TRUE(colors->Colors[0]->IsSelected()) << "no choice yet: the first";
    colors->Colors[2]->GetButton()->Press();
    EXPECT_TRUE(colors->Colors[2]->IsSelected());
    EXPECT_FALSE(colors->Colors[0]->IsSelected());
    chosen = cars->SelectedCar->AvailibleColors()[2];
  }
  {
    MenuGame game(profile);
    engine::ContextScope scope(game.context);
    game.ToCarWindow();
    game.ShowCar("Roadster");
    ui::SelectCarMenuUI* cars = game.Menu().cars;
    ui::CarSetColorUI* colors = cars->CarSetColorPanel.Get();
    EXPECT_TRUE(colors->Colors[2]->IsSelected());
    EXPECT_FLOAT_EQ(colors->Colors[2]->transform().localScale().x, colors->Colors[2]->InSelectScale);
    // The stand model wears it.
    engine::MeshRenderer* body = nullptr;
    for (auto* r : cars->CarInScene->GetComponentsInChildren<engine::MeshRenderer>())
      if (r->gameObject().name() == "Body") body = r;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material.color(), chosen.Color());
    EXPECT_FLOAT_EQ(body->material.smoothness(), chosen.Smoothness());
    // The race paints the player's car by the same stored choice.
    cars->OnSelectCarAction = [](GameBalance::CarPreset*) {};  // choose without loading
    kit::PlayerProfile::SetMoney(3000);
    cars->setCar();
    cars->selectButton()->Press();  // buys
    cars->selectButton()->Press();  // chooses
    ASSERT_EQ(kit::WorldLoading::PlayerCar(), cars->SelectedCar);
    ASSERT_TRUE(kit::WorldLoading::SelectedColor());
    EXPECT_EQ(*kit::WorldLoading::SelectedColor(), chosen);
  }
  fs::remove_all(dir);
}

TEST(MainMenuPaint, TheStoredIndexPicksItsSwatchOrTheFirst) {
  struct Case {
    int stored, shown, swatch;
  };
  for (const Case& c : {Case{2, 5, 2}, Case{0, 5, 0}, Case{5, 5, 0}, Case{-1, 3, 0}, Case{9, 7, 0}, Case{0, 0, -1}})
    EXPECT_EQ(ui::CarSetColorUI::StoredSwatch(c.stored, c.shown), c.swatch) << c.stored << " of " << c.shown;
}

}  // namespace

namespace {

TEST(RaceRewardsTest, ThePlacePaysAShareAndAFinishCompletesTheTrack) {
  struct Case {
    int place, money;
  };
  for (const Case& c : {Case{1, 1500}, Case{2, 750}, Case{3, 375}, Case{4, 150}, Case{0, 0}})
    EXPECT_EQ(scenes::RaceRewards::PlaceMoney(1500.0f, c.place), c.money) << c.place;

  engine::GameContext context;
  engine::ContextScope scope(context);
  scenes::RaceChoice choice;
  ASSERT_TRUE(choice.LoadContent(COUNTERSTEER_CONTENT_DIR)) << choice.Error();
  ASSERT_TRUE(choice.ChooseTrack("DriftPark") && choice.ChooseCar(""));
  scenes::RaceSnapshot snap;
  scenes::CarStanding player;
  player.player = true;
  player.place = 2;
  player.totalTime = 120.0f;
  player.driftPoints = 10000.0f;
  snap.cars = {player};
  EXPECT_EQ(scenes::RaceRewards::Apply(snap), 0) << "an unfinished race pays nothing";
  snap.cars[0].finished = true;
  kit::PlayerProfile::SetMoney(2147483100);
  EXPECT_EQ(scenes::RaceRewards::Apply(snap), 547) << "the money saturates";
  EXPECT_EQ(kit::PlayerProfile::Money(), 2147483647);
  EXPECT_TRUE(kit::PlayerProfile::IsCompleted("DriftPark"));
  EXPECT_FLOAT_EQ(kit::PlayerProfile::BestRaceTime("DriftPark"), 120.0f);
  EXPECT_EQ(kit::PlayerProfile::BestScore(), 10000);
  kit::PlayerProfile::SetMoney(0);
  EXPECT_EQ(scenes::RaceRewards::Apply(snap), 600 + 40) << "half the first prize and the drift points' money";
}

}  // namespace
