/*
 * Builds the race's user interface in code: the in-race menu with its settings window, the winner
 * camera, and for each regime a live board and a results panel. Small helpers make labels,
 * windows, buttons and rows; the builders place them and hand them as Refs to the components that
 * run them. BuildRaceMenu has to come before BuildWinnerCamera, which looks the menu up in the
 * world. The drift flag picks the row type, the headings and the results component. Paying the
 * prize and sending the score hang on the results screen as a callback.
 */
#include "scenes/RaceScreens.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Animator.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UIFactory.h"
#include "platform/kit/DriftEndGameStatisticsUI.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/RaceEndGameStatisticsUI.h"
#include "platform/kit/RaceRatingOfPlayersUI.h"
#include "platform/kit/data/GameOptions.h"
#include "presentation/xCameraControllerr.h"
#include "race/DriftRatingOfPlayersUI.h"
#include "race/DriftRatingPlayerUI.h"
#include "race/RaceRatingPlayerUI.h"
#include "platform/kit/data/WorldLoading.h"
#include "scenes/RaceRewards.h"
#include "scenes/RaceScoreSend.h"
#include "scenes/ResultsCameraSwitch.h"
#include "ui/InGameMenu.h"
#include "ui/SelectWhenShown.h"
#include "ui/WindowWithShowHideAnimators.h"
#include "ui/WindowsController.h"

#include <string>

namespace scenes {
namespace {

using engine::Color;
using engine::RectOf;
using engine::UIFactory;

// The rows are see-through, so the road still shows behind the live board; the windows are nearly
// opaque because they carry text and buttons over a running scene.
const Color kRow{0.05f, 0.06f, 0.08f, 0.72f};
const Color kWindow{0.1f, 0.11f, 0.14f, 0.96f};
const Color kAccent{1.0f, 0.8f, 0.2f, 1.0f};
const Color kDim{0.75f, 0.78f, 0.85f, 1.0f};

// Where the live board's rows stand: under the HUD's readout, on the left.
constexpr glm::vec2 kBoardFirst{30.0f, 250.0f};
// A row is 50 high, so a step of 58 leaves a gap of 8: rows start at y 250, 308, 366 and so on.
// Raise the step along with the row height.
constexpr glm::vec2 kBoardStep{0.0f, 58.0f};
constexpr glm::vec2 kBoardRow{420.0f, 50.0f};

// Makes an empty one-line label; the caller or the row's component fills in the text. It takes no
// pointer hits, so a label lying over a button or panel never swallows a click, and without
// wrapping a long name stays on its line instead of growing downwards.
engine::Text& Label(engine::Transform& parent, const char* name, float size, engine::TextAnchor alignment,
                    Color color = Color::White()) {
  engine::Text& text = UIFactory::CreateLabel(parent, name, "", size);
  text.alignment = alignment;
  text.color = color;
  text.wrap = false;
  text.raycastTarget = false;
  return text;
}

// A fixed rectangle from the parent's top-left corner.
void TopLeft(engine::RectTransform& rect, glm::vec2 position, glm::vec2 size) {
  rect.Place({0.0f, 0.0f}, position, size);
}

// A window of the window system: a panel with a title, animated on the real clock.
ui::SimpleWindow& MakeWindow(engine::Transform& parent, const char* name, const char* title, glm::vec2 size) {
  engine::Image& panel = UIFactory::CreatePanel(parent, name, kWindow);
  // Anchored at the parent's middle with no offset, so each window opens centred whatever its
  // size.
  RectOf(panel).Place({0.5f, 0.5f}, {0.0f, 0.0f}, size);
  engine::GameObject& object = panel.gameObject();
  object.AddComponent<engine::CanvasGroup>();
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = engine::AnimatorController::ShowHide(0.2f, 0.2f);
  // With unscaled time the window still animates while the game's time scale is zero.
  animator.updateMode = engine::Animator::UpdateMode::UnscaledTime;
  engine::Text& heading = Label(panel.transform(), "Title", 56.0f, engine::TextAnchor::MiddleCenter, kAccent);
  heading.text = title;
  heading.bold = true;
  RectOf(heading).Place({0.5f, 0.0f}, {0.0f, 30.0f}, {size.x - 60.0f, 80.0f});
  auto& window = object.AddComponent<ui::SimpleWindow>();
  window.DellayFirstShow = 0.0f;
  // The same 0.2 as the ShowHide times above. Change them together, or the object may be switched
  // off before its hiding animation has played out.
  window.DellayToDesableGO = 0.2f;
  object.SetActive(false);  // the window system opens it
  return window;
}

// Adds the window's button number index, counted from 0 below the title. Buttons are 80 high and
// 100 apart: index 0 starts at y 140 and index 3 at 440, ending at 520, which leaves 60 free in
// the 580 high pause window. A window with more buttons needs a larger height from its caller.
engine::Button& WindowButton(ui::Window& window, const char* name, const char* caption, int index) {
  engine::Button& button = UIFactory::CreateButton(window.transform(), name, caption);
  RectOf(button).Place({0.5f, 0.0f}, {0.0f, 140.0f + 100.0f * static_cast<float>(index)}, {460.0f, 80.0f});
  if (engine::Text* text = button.caption()) text->fontSize = 36.0f;
  return button;
}

// Gives the caption for a control type. The switch has no default, so a compiler can warn when a
// new type is not handled; a value outside the three, which a cast can produce, reads as "Arrows".
const char* ControlName(kit::ControlType type) {
  switch (type) {
    case kit::ControlType::Arrows: return "Arrows";
    case kit::ControlType::SteerWheel: return "Steering wheel";
    case kit::ControlType::Accelerometr: return "Tilt";
  }
  return "Arrows";
}

// Rewrites both captions from GameOptions rather than from what was clicked, so the buttons show
// the stored state. Call it after changing an option; a button without a caption is passed over.
void ShowOptions(engine::Button& controls, engine::Button& sound) {
  if (engine::Text* t = controls.caption()) t->text = std::string("Touch controls: ") + ControlName(kit::GameOptions::CurrentControl());
  if (engine::Text* t = sound.caption()) t->text = kit::GameOptions::Mute() ? "Sound: off" : "Sound: on";
}

// The in-race settings window: touch controls and sound.
ui::SimpleWindow& MakeSettings(engine::Transform& parent) {
  ui::SimpleWindow& window = MakeWindow(parent, "In Game Settings", "Settings", {640.0f, 480.0f});
  engine::Button& controls = WindowButton(window, "Controls Button", "", 0);
  engine::Button& sound = WindowButton(window, "Sound Button", "", 1);
  engine::Button& back = WindowButton(window, "Back Button", "Back", 2);
  // The buttons were created with empty captions, so they are filled once here, before the first
  // click.
  ShowOptions(controls, sound);
  window.gameObject().AddComponent<ui::SelectWhenShown>().Target = engine::Ref<engine::Selectable>(&controls);
  // The handlers outlive this function, so they keep Refs by value and test them before use. The
  // option is changed even when a button is gone; only the caption update is skipped.
  engine::Ref<engine::Button> c(&controls), s(&sound);
  controls.onClick.AddListener([c, s] {
    // Steps to the next type and wraps round: 0 to 1, 1 to 2, and 2 gives 3 % 3 = 0. This relies
    // on the types being numbered 0 to 2 without gaps; a fourth type needs a new divisor here and
    // a new case in ControlName.
    const int next = (static_cast<int>(kit::GameOptions::CurrentControl()) + 1) % 3;
    kit::GameOptions::SetCurrentControl(static_cast<kit::ControlType>(next));
    if (c && s) ShowOptions(*c.Get(), *s.Get());
  });
  sound.onClick.AddListener([c, s] {
    kit::GameOptions::SetMute(!kit::GameOptions::Mute());
    if (c && s) ShowOptions(*c.Get(), *s.Get());
  });
  back.onClick.AddListener([] {
    // The controller is looked up at the click, not when the window is built, so the window does
    // not depend on which of the two was created first. Without a controller the click does
    // nothing.
    if (ui::WindowsController* windows = ui::WindowsController::Instance()) windows->OnBack(false);
  });
  return window;
}

}  // namespace

// Builds the pause menu, its settings window and the two buttons shown while driving, then wires
// them all into one InGameMenu on the canvas. No click handlers are added here for the menu's own
// buttons; InGameMenu gets them as Refs. Only the settings window brings its own handlers.
void BuildRaceMenu(engine::World& world) {
  // Created only when the world has none, so that input is not handled by two event systems at
  // once.
  if (!world.FindObjectOfType<engine::EventSystem>()) UIFactory::CreateEventSystem(world);
  world.CreateObject("Windows").AddComponent<ui::WindowsController>();

  // Order 20 against the 15 of the regime screens' canvas keeps the menu in front of the live
  // board and the results.
  engine::GameObject& canvas = UIFactory::CreateCanvas(world, "Race Menu", 1920.0f, 1080.0f, 20);
  engine::Transform& root = canvas.transform();

  engine::Button& pause = UIFactory::CreateButton(root, "Pause Button", "Pause");
  RectOf(pause).Place({1.0f, 0.0f}, {-30.0f, 30.0f}, {150.0f, 70.0f});
  engine::Button& restartCar = UIFactory::CreateButton(root, "Restart Car Button", "Back on track");
  RectOf(restartCar).Place({0.0f, 1.0f}, {30.0f, -30.0f}, {280.0f, 70.0f});

  // Sibling order matters here: made after the pause and restart-car buttons and before the
  // windows, the blocker covers the first two and stays behind the windows. Moving it below the
  // windows would cover their buttons.
  engine::Image& blocker = UIFactory::CreatePanel(root, "Blocker", Color{0.0f, 0.0f, 0.0f, 0.55f});
  RectOf(blocker).Stretch();

  ui::SimpleWindow& menuWindow = MakeWindow(root, "In Game Main Menu", "Paused", {640.0f, 580.0f});
  engine::Button& next = WindowButton(menuWindow, "Continue Button", "Continue", 0);
  engine::Button& restart = WindowButton(menuWindow, "Restart Button", "Restart", 1);
  engine::Button& settings = WindowButton(menuWindow, "Settings Button", "Settings", 2);
  engine::Button& exit = WindowButton(menuWindow, "Exit Button", "Main menu", 3);
  ui::SimpleWindow& settingsWindow = MakeSettings(root);
  // Enter and the arrows work on the menu as soon as it shows.
  menuWindow.gameObject().AddComponent<ui::SelectWhenShown>().Target = engine::Ref<engine::Selectable>(&next);

  auto& menu = canvas.AddComponent<ui::InGameMenu>();
  menu.BlockerImage = blocker.gameObject();
  menu.RestartCarButton = engine::Ref<engine::Button>(&restartCar);
  menu.PauseButton = engine::Ref<engine::Button>(&pause);
  menu.ContinueButton = engine::Ref<engine::Button>(&next);
  menu.RestartButton = engine::Ref<engine::Button>(&restart);
  menu.SettingsButton = engine::Ref<engine::Button>(&settings);
  menu.ExitButton = engine::Ref<engine::Button>(&exit);
  menu.InGameMainMenu = engine::Ref<ui::Window>(&menuWindow);
  menu.InGameSettings = engine::Ref<ui::Window>(&settingsWindow);
}

// Builds the second camera rig and the component that switches to it. The menu must already be in
// the world: if it is not found, the switch still works on the cameras but has no button to hide.
void BuildWinnerCamera(engine::World& world, engine::Camera& chaseCamera) {
  const auto* menu = world.FindObjectOfType<ui::InGameMenu>();
  engine::GameObject& rig = world.CreateObject("Winner Camera Rig");
  // Starts switched off, and its children with it, because its camera carries the same main camera
  // tag as the chase camera and the two should not be on together.
  rig.SetActive(false);
  engine::GameObject& holder = world.CreateObject("Winner Camera Holder", &rig.transform());
  auto& camera = rig.AddComponent<presentation::xCameraControllerr>();
  camera.CameraHolder = holder;
  camera.SetPositionSpeed = 1.0f;
  camera.SetRotationSpeed = 1.5f;
  // Lower and closer than the chase camera, from the side: the winner's car fills the view.
  engine::GameObject& view = world.CreateObject("Winner Camera", &holder.transform());
  view.SetTag(engine::Camera::kMainCameraTag);
  view.transform().SetLocalPosition({-5.0f, 4.5f, -10.0f});
  // Turned right of the rig, so the car stands left of the middle, clear of the results panel.
  view.transform().SetLocalEulerAngles({18.0f, 42.0f, 0.0f});
  auto& lens = view.AddComponent<engine::Camera>();
  // The lens is copied from the chase camera, so the switch changes the viewpoint but not the
  // zoom, the drawing distance or the sky. It is copied once, at building time; later changes to
  // the chase camera do not reach it.
  lens.fieldOfView = chaseCamera.fieldOfView;
  lens.nearClipPlane = chaseCamera.nearClipPlane;
  lens.farClipPlane = chaseCamera.farClipPlane;
  lens.backgroundColor = chaseCamera.backgroundColor;

  // The switch sits on an object of its own: on the rig, which starts inactive, it would not run
  // and could not turn the rig on.
  auto& change = world.CreateObject("Results Camera Switch").AddComponent<ResultsCameraSwitch>();
  change.WinnerRig = rig;
  change.ChaseCamera = engine::Ref<engine::Camera>(&chaseCamera);
  if (menu && menu->RestartCarButton) change.HideOnSwitch.emplace_back(&menu->RestartCarButton->gameObject());
}

namespace {

// The race regime's row: place, the car's paint badge, the name; for the results also race
// time, best lap and money won.
race::RaceRatingPlayerUI& RaceRow(engine::Transform& parent, const char* name, glm::vec2 size, bool result) {
  engine::Image& back = UIFactory::CreatePanel(parent, name, kRow);
  back.raycastTarget = false;
  TopLeft(RectOf(back), {0.0f, 0.0f}, size);
  engine::GameObject& row = back.gameObject();
  const float h = size.y;
  engine::Text& place = Label(row.transform(), "Position", h * 0.62f, engine::TextAnchor::MiddleCenter, kAccent);
  place.bold = true;
  TopLeft(RectOf(place), {6.0f, 0.0f}, {52.0f, h});
  engine::Image& badge = UIFactory::CreatePanel(row.transform(), "Car Picture", Color{0.6f, 0.6f, 0.6f, 1.0f});
  badge.raycastTarget = false;
  TopLeft(RectOf(badge), {64.0f, h * 0.2f}, {h * 0.9f, h * 0.6f});
  engine::Text& player = Label(row.transform(), "Player Name", h * 0.56f, engine::TextAnchor::MiddleLeft);
  // The name starts 16 after the badge, whose width follows the row height: a live row of height
  // 50 gives 64 + 45 + 16 = 125, a result row of height 60 gives 64 + 54 + 16 = 134. A live row's
  // name then takes what is left, 420 - 125 - 10 = 285.
  const float nameX = 64.0f + h * 0.9f + 16.0f;
  TopLeft(RectOf(player), {nameX, 0.0f}, {result ? 300.0f : size.x - nameX - 10.0f, h});
  engine::Text& time = Label(row.transform(), "Time", h * 0.5f, engine::TextAnchor::MiddleRight, kDim);
  TopLeft(RectOf(time), {size.x - 10.0f, 0.0f}, {0.0f, h});  // scene data only: no row call writes it

  auto& ui = row.AddComponent<race::RaceRatingPlayerUI>();
  ui.PlayerNameText = engine::Ref<engine::Text>(&player);
  ui.PositionText = engine::Ref<engine::Text>(&place);
  ui.TimeText = engine::Ref<engine::Text>(&time);
  ui.Img = engine::Ref<engine::Image>(&badge);
  ui.Background = engine::Ref<engine::Image>(&back);
  ui.OtherColor = kRow;
  // The result columns are measured from the row's right edge, and BuildResults repeats the same
  // offsets and widths for its headings, so change both together. In a live row these three Refs
  // stay empty.
  if (result) {
    engine::Text& total = Label(row.transform(), "Race Time", h * 0.5f, engine::TextAnchor::MiddleRight);
    TopLeft(RectOf(total), {size.x - 420.0f, 0.0f}, {150.0f, h});
    engine::Text& best = Label(row.transform(), "Best Lap", h * 0.5f, engine::TextAnchor::MiddleRight, kDim);
    TopLeft(RectOf(best), {size.x - 260.0f, 0.0f}, {140.0f, h});
    engine::Text& money = Label(row.transform(), "Money", h * 0.5f, engine::TextAnchor::MiddleRight, kAccent);
    TopLeft(RectOf(money), {size.x - 110.0f, 0.0f}, {95.0f, h});
    ui.ResultTimeText = engine::Ref<engine::Text>(&total);
    ui.BestLapText = engine::Ref<engine::Text>(&best);
    ui.MoneyText = engine::Ref<engine::Text>(&money);
  }
  return ui;
}

// Makes the drift regime's row, name on the left and points on the right, for the live board and
// the results alike. Both widths come from the row's: at 420 the name spans 16 to 156 and the
// score 160 to 404; at 780 the name spans 16 to 516 and the score 520 to 764.
race::DriftRatingPlayerUI& DriftRow(engine::Transform& parent, const char* name, glm::vec2 size) {
  engine::Image& back = UIFactory::CreatePanel(parent, name, kRow);
  back.raycastTarget = false;
  TopLeft(RectOf(back), {0.0f, 0.0f}, size);
  engine::GameObject& row = back.gameObject();
  const float h = size.y;
  engine::Text& player = Label(row.transform(), "Player Name", h * 0.56f, engine::TextAnchor::MiddleLeft);
  TopLeft(RectOf(player), {16.0f, 0.0f}, {size.x - 280.0f, h});
  engine::Text& score = Label(row.transform(), "Score", h * 0.56f, engine::TextAnchor::MiddleRight, kAccent);
  score.bold = true;
  TopLeft(RectOf(score), {size.x - 260.0f, 0.0f}, {244.0f, h});
  auto& ui = row.AddComponent<race::DriftRatingPlayerUI>();
  ui.PlayerNameText = engine::Ref<engine::Text>(&player);
  ui.ScoreText = engine::Ref<engine::Text>(&score);
  return ui;
}

// The results panel: on the right, clear of the middle where the winner's car drives.
kit::EndGameStatisticsUI& BuildResults(engine::World& world, engine::GameObject& canvas, bool drift) {
  constexpr glm::vec2 size{840.0f, 860.0f};
  constexpr glm::vec2 rowSize{780.0f, 60.0f};
  engine::Image& panel = UIFactory::CreatePanel(canvas.transform(), "Results Panel", kWindow);
  RectOf(panel).Place({1.0f, 0.5f}, {-40.0f, 0.0f}, size);
  engine::Text& title = Label(panel.transform(), "Title", 60.0f, engine::TextAnchor::MiddleCenter, kAccent);
  title.bold = true;
  RectOf(title).Place({0.5f, 0.0f}, {0.0f, 30.0f}, {size.x - 60.0f, 80.0f});
  // Column headings over the rows' own columns.
  auto heading = [&](const char* name, const char* text, float x, float width, engine::TextAnchor alignment) {
    // The x passed in is a position inside a row; the 30 is where the rows area starts in the
    // panel, so a heading lines up with its column.
    engine::Text& label = Label(panel.transform(), name, 26.0f, alignment, kDim);
    label.text = text;
    TopLeft(RectOf(label), {30.0f + x, 120.0f}, {width, 40.0f});
  };
  // Repeats the name's start from the row builders: 16 in DriftRow, and in RaceRow 64 + 54 + 16 =
  // 134 for a 60 high row. Move them together.
  heading("Player Heading", "Player", drift ? 16.0f : 64.0f + rowSize.y * 0.9f + 16.0f, 300.0f, engine::TextAnchor::MiddleLeft);
  if (drift) {
    heading("Score Heading", "Drift points", rowSize.x - 260.0f, 244.0f, engine::TextAnchor::MiddleRight);
  } else {
    heading("Time Heading", "Time", rowSize.x - 420.0f, 150.0f, engine::TextAnchor::MiddleRight);
    heading("Best Lap Heading", "Best lap", rowSize.x - 260.0f, 140.0f, engine::TextAnchor::MiddleRight);
    heading("Money Heading", "Won", rowSize.x - 110.0f, 95.0f, engine::TextAnchor::MiddleRight);
  }
  engine::GameObject& rows = UIFactory::CreateObject(panel.transform(), "Rows");
  TopLeft(RectOf(rows), {30.0f, 170.0f}, {rowSize.x, 520.0f});
  // Both row types are reduced to their game object, since the results screen takes the row as an
  // object and not as a typed component.
  engine::GameObject& row = drift ? DriftRow(rows.transform(), "Result Row", rowSize).gameObject()
                                  : RaceRow(rows.transform(), "Result Row", rowSize, true).gameObject();
  engine::Text& money = Label(panel.transform(), "Money", 34.0f, engine::TextAnchor::MiddleCenter, kAccent);
  // Placed from the panel's bottom edge: in a height of 860 the line ends at 730, and the buttons
  // below it start at 750.
  RectOf(money).Place({0.5f, 1.0f}, {0.0f, -130.0f}, {size.x - 60.0f, 50.0f});
  engine::Button& again = UIFactory::CreateButton(panel.transform(), "Race Again Button", drift ? "Drift again" : "Race again");
  RectOf(again).Place({0.5f, 1.0f}, {-190.0f, -30.0f}, {340.0f, 80.0f});
  engine::Button& leave = UIFactory::CreateButton(panel.transform(), "Main Menu Button", "Main menu");
  RectOf(leave).Place({0.5f, 1.0f}, {190.0f, -30.0f}, {340.0f, 80.0f});
  // This loads the race scene anew, which RaceRun::Rewatch then takes as a new race.
  again.onClick.AddListener([] { kit::LoadingScreenUI::ReloadCurrentScene(); });
  engine::World* w = &world;
  // After the race the players stay in the room: the main menu's room check brings an online
  // player back to the room screen (the in-race menu's exit is the way to leave the room).
  leave.onClick.AddListener([w] { ui::InGameMenu::LoadMainMenu(*w); });

  kit::EndGameStatisticsUI* screen = nullptr;
  // The component goes on an object beside the panel, not on the panel itself, so hiding the panel
  // does not switch off the code that has to show it.
  engine::GameObject& holder = UIFactory::CreateObject(canvas.transform(), drift ? "Drift End Game Statistics" : "Race End Game Statistics");
  if (drift)
    screen = &holder.AddComponent<kit::DriftEndGameStatisticsUI>();
  else
    screen = &holder.AddComponent<kit::RaceEndGameStatisticsUI>();
  screen->Panel = panel.gameObject();
  screen->PlayerUIRef = row;
  screen->TitleText = engine::Ref<engine::Text>(&title);
  screen->MoneyText = engine::Ref<engine::Text>(&money);
  screen->FirstPanelPosition = {0.0f, 0.0f};
  // Row height plus a gap of 6, so the results rows start 66 apart.
  screen->OffsetToNextPosition = {0.0f, rowSize.y + 6.0f};
  screen->FirstSelected = engine::Ref<engine::Selectable>(&again);
  // The game's prize: money by place (and drift points), the completed marker that unlocks
  // what waits for the track, best times and totals, in one stored transaction; and the
  // drift score to the back-end's leaderboard.
  screen->PayPrize = [](kit::BaseRaceEntity& entity) {
    // The prizes setting is read when the callback runs, from the game context current at that
    // moment, so a context must be open then. With no RacePrizes there, or with pay off, the
    // result is 0 and no score is sent either.
    const RacePrizes* prizes = engine::GameContext::Current()->Find<RacePrizes>();
    if (!prizes || !prizes->pay) return 0;
    RaceClock clock;
    clock.lapsCount = kit::WorldLoading::LapsCount();
    // One snapshot serves both calls, so the leaderboard and the prize are worked out from the
    // same standings. Only the lap count is set on the clock; its other fields keep their
    // defaults.
    const RaceSnapshot standings = Standings(&entity, clock);
    // The answer is ignored on purpose: the prize is paid whether or not a score went out.
    RaceScoreSend::Send(standings);  // the leaderboard's drift score, once logged in
    return RaceRewards::Apply(standings);
  };
  return *screen;
}

}  // namespace

// Builds one regime's screens under the regime scene's root: the live board first, then the
// results panel, which is handed the board so that it can hide it at the end of the race.
void BuildRegimeScreens(engine::World& world, engine::GameObject& root, bool drift) {
  engine::GameObject& canvas = UIFactory::CreateCanvas(world, drift ? "Drift Screens" : "Race Screens", 1920.0f, 1080.0f, 15);
  canvas.transform().SetParent(&root.transform());
  engine::GameObject& board = UIFactory::CreateObject(canvas.transform(), drift ? "Drift Rating" : "Race Rating");
  // The board fills the canvas, so kBoardFirst counts from the screen's top-left corner.
  RectOf(board).Stretch();
  if (drift) {
    race::DriftRatingPlayerUI& row = DriftRow(board.transform(), "Player Row", kBoardRow);
    auto& ui = board.AddComponent<race::DriftRatingOfPlayersUI>();
    // The single row built here is the model the rating component is given, along with a first
    // position and a step, to lay out the players' rows.
    ui.PlayerUIRef = engine::Ref<race::DriftRatingPlayerUI>(&row);
    ui.FirstPanelPosition = kBoardFirst;
    ui.OffsetToNextPosition = kBoardStep;
  } else {
    race::RaceRatingPlayerUI& row = RaceRow(board.transform(), "Player Row", kBoardRow, false);
    auto& ui = board.AddComponent<kit::RaceRatingOfPlayersUI>();
    ui.PlayerUIRef = row.gameObject();
    ui.FirstPanelPosition = kBoardFirst;
    ui.OffsetToNextPosition = kBoardStep;
  }
  kit::EndGameStatisticsUI& results = BuildResults(world, canvas, drift);
  results.HideOnEnd.emplace_back(board);
}

}  // namespace scenes
