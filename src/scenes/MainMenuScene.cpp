/*
 * Builds the main menu scene in code: the showroom stand with its camera and light, the intro
 * film, and a canvas holding the windows. Registration puts the cars' stand models among the
 * templates and gives the scene a builder to run. That builder makes each window switched off,
 * links the windows to one another, and wakes them before the window controller exists; the lobby
 * window alone stays off. The leaderboard's online part is added after the wake, so that its login
 * waits for a player to open it. A finder then collects the same objects again from a built world.
 */
#include "scenes/MainMenuScene.h"

#include "scenes/AdsSceneContent.h"

#include "lobby/CheckRoomInMainMenu.h"
#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/LobbyWindow.h"
#include "common/components/playervideo.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshBuilder.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/video/VideoPlayer.h"
#include "platform/engine/ui/UI.h"
#include "platform/kit/data/PlayerProfile.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/GameSettings.h"
#include "services/BackendLogin.h"
#include "services/RankingView.h"
#include "services/RankingViewData.h"
#include "ui/AvatarUI.h"
#include "ui/CameraInMainMenu.h"
#include "ui/CarInSelectMenuModel.h"
#include "ui/CarParamsUI.h"
#include "ui/CarSetColorUI.h"
#include "ui/ColorPresentUI.h"
#include "ui/MainMenuUI.h"
#include "ui/MoneyText.h"
#include "ui/SelectCarMenuUI.h"
#include "ui/SelectTrackUI.h"
#include "ui/SelectWhenShown.h"
#include "ui/SettingsUI.h"
#include "ui/VersionText.h"
#include "ui/WindowsController.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace scenes {
namespace {

using engine::Color;
using engine::RectOf;
using engine::UIFactory;

// The menus' look: dark glass panels, one warm accent.
constexpr Color kPanel{0.07f, 0.08f, 0.11f, 0.86f};
// Used for the money readout, which lies over the windows, so it is lighter and a little less
// see-through than kPanel.
constexpr Color kPanelLight{0.13f, 0.15f, 0.2f, 0.92f};
// Also the material of the stand's rim, so a change here recolours the 3D showroom as well as the
// buttons.
constexpr Color kAccent{0.96f, 0.45f, 0.1f, 1.0f};
constexpr Color kButton{0.18f, 0.2f, 0.26f, 1.0f};
constexpr Color kText{0.95f, 0.96f, 0.98f, 1.0f};
constexpr Color kDim{0.65f, 0.69f, 0.76f, 1.0f};
constexpr Color kGold{1.0f, 0.82f, 0.25f, 1.0f};

// Derives a control's tints from one colour: highlighted is 15% brighter and pressed 20% darker,
// so kAccent's red of 0.96 becomes 1.104 and 0.768. Both get full alpha, while the normal state
// keeps the alpha it was given.
engine::ColorBlock Tints(Color normal) {
  engine::ColorBlock block;
  block.normalColor = normal;
  block.highlightedColor = {normal.r * 1.15f, normal.g * 1.15f, normal.b * 1.15f, 1.0f};
  // A button reached with the keys looks the same as one under the pointer.
  block.selectedColor = block.highlightedColor;
  block.pressedColor = {normal.r * 0.8f, normal.g * 0.8f, normal.b * 0.8f, 1.0f};
  // Independent of the given colour, so disabled buttons share one grey, whatever they look like
  // when enabled.
  block.disabledColor = {0.45f, 0.45f, 0.48f, 0.6f};
  return block;
}

// Makes a coloured panel and places it. Anchors run from 0,0 at the parent's top left to 1,1 at
// its bottom right, with y growing downwards; things held at the bottom or right therefore have
// negative offsets.
engine::Image& Panel(engine::Transform& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                     Color color = kPanel) {
  engine::Image& panel = UIFactory::CreatePanel(parent, name, color);
  RectOf(panel).Place(anchor, pos, size);
  return panel;
}

// Panel's counterpart for text, with the same placing rules. It returns the label so that callers
// can set what the parameters leave out, such as bold.
engine::Text& Label(engine::Transform& parent, const char* name, std::string text, float fontSize, glm::vec2 anchor,
                    glm::vec2 pos, glm::vec2 size, Color color = kText,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
  engine::Text& label = UIFactory::CreateLabel(parent, name, std::move(text), fontSize);
  RectOf(label).Place(anchor, pos, size);
  label.color = color;
  label.alignment = align;
  return label;
}

// Makes a button in the menus' style. The colour passed in goes to the tint block, not to the
// image, so to recolour a button later, replace its colors.
engine::Button& Btn(engine::Transform& parent, const char* name, std::string caption, glm::vec2 anchor, glm::vec2 pos,
                    glm::vec2 size, Color color = kButton, float fontSize = 32.0f) {
  engine::Button& button = UIFactory::CreateButton(parent, name, std::move(caption));
  RectOf(button).Place(anchor, pos, size);
  // With a white image, the colour seen comes from the tints set next and not from what the
  // factory chose.
  if (auto* image = button.GetComponent<engine::Image>()) image->color = Color::White();
  button.colors = Tints(color);
  if (engine::Text* text = button.caption()) {
    text->color = kText;
    text->fontSize = fontSize;
    text->bold = true;
  }
  return button;
}

// A window filling the canvas, faded in and out by its animator. It is built switched off, so
// that its components wake once their fields are set (BuildMainMenuScene switches it on).
template <class W>
W& MakeWindow(engine::Transform& canvas, const char* name) {
  engine::GameObject& go = UIFactory::CreateObject(canvas, name);
  go.SetActive(false);
  RectOf(go).Stretch();
  auto& animator = go.AddComponent<engine::Animator>();
  animator.controller = engine::AnimatorController::ShowHide(0.2f, 0.15f);
  // Unscaled time keeps the fades running when the game clock is slowed or stopped; otherwise a
  // window could stay half shown.
  animator.updateMode = engine::Animator::UpdateMode::UnscaledTime;
  W& window = go.AddComponent<W>();
  window.DellayFirstShow = 0.1f;
  // Equal to the controller's hide time of 0.15 seconds. A shorter delay would switch the window
  // off before it has faded out. SlidePanels repeats the 0.15 in the controller it puts in, so
  // change them together.
  window.DellayToDesableGO = 0.15f;
  return window;
}

// The window's panels slide into place as it shows and out again as it hides, each from its
// offset (canvas units) away from where the layout put it; the window fades as they go.
void SlidePanels(ui::Window& window, std::initializer_list<std::pair<const char*, glm::vec2>> panels) {
  // Call this after the panels are placed: it records each panel's position as the place to slide
  // to, and a later move would not reach the slides. A path that names no child is skipped, so a
  // renamed panel simply stops sliding and needs its path changed here too.
  std::vector<engine::PanelSlide> slides;
  for (const auto& [path, offset] : panels)
    if (engine::Transform* panel = window.transform().Find(path))
      slides.push_back({path, RectOf(panel->gameObject()).anchoredPosition, offset});
  // Replaces the plain fade that MakeWindow set with one that also carries the slides.
  if (auto* animator = window.GetComponent<engine::Animator>())
    animator->controller = engine::AnimatorController::ShowHide(0.24f, 0.15f, slides);
}

// A panel rising from below the window's middle, or coming down from above it.
constexpr glm::vec2 kFromBelow{0.0f, 140.0f};

template <class T>
engine::Ref<T> RefTo(T& t) {
  // The type is deduced, so a Button gives a Ref to Button. Fields that hold a base class, such as
  // ui::Window, spell their type out instead of using this.
  return engine::Ref<T>(&t);
}

// The lock, price and condition displays and the main button of a shop window.
void BuildShopParts(ui::WindowWithShopLogic& window, engine::Transform& panel, glm::vec2 buttonAnchor, glm::vec2 buttonPos) {
  // Shared by the track and car windows. The sign hangs from the panel's top, while the rows below
  // and the button follow the anchor and position passed in.
  engine::Image& lock = Panel(panel, "LockedHolder", {0.5f, 0.0f}, {0.0f, 24.0f}, {220.0f, 44.0f}, {0.55f, 0.1f, 0.1f, 0.95f});
  Label(lock.transform(), "LockedText", "LOCKED", 28.0f, {0.5f, 0.5f}, {}, {220.0f, 44.0f}, kText).bold = true;
  engine::GameObject& price = UIFactory::CreateObject(panel, "PriceHolder");
  // The price row and the completion row share one place, 96 units above the button's position. As
  // the button is 84 high, 12 units stay free between them. The two rows would overlap if both
  // were shown at once.
  RectOf(price).Place(buttonAnchor, {buttonPos.x, buttonPos.y - 96.0f}, {420.0f, 56.0f});
  Label(price.transform(), "PriceCaption", "Price", 30.0f, {0.0f, 0.5f}, {}, {150.0f, 56.0f}, kDim,
        engine::TextAnchor::MiddleLeft);
  engine::Text& priceText = Label(price.transform(), "PriceText", "0", 40.0f, {1.0f, 0.5f}, {}, {260.0f, 56.0f}, kGold,
                                  engine::TextAnchor::MiddleRight);
  priceText.bold = true;
  engine::GameObject& complete = UIFactory::CreateObject(panel, "CompleteTrackHolder");
  RectOf(complete).Place(buttonAnchor, {buttonPos.x, buttonPos.y - 96.0f}, {640.0f, 56.0f});
  Label(complete.transform(), "CompleteCaption", "Complete", 28.0f, {0.0f, 0.5f}, {}, {170.0f, 56.0f}, kDim,
        engine::TextAnchor::MiddleLeft);
  engine::Text& completeText = Label(complete.transform(), "CompleteTrackText", "", 30.0f, {1.0f, 0.5f}, {}, {470.0f, 56.0f},
                                     kText, engine::TextAnchor::MiddleRight);
  engine::Button& select = Btn(panel, "SelectButton", "Select", buttonAnchor, buttonPos, {420.0f, 84.0f}, kAccent, 38.0f);
  window.LockedHolder = RefTo(lock.gameObject());
  window.PriceHolder = RefTo(price);
  window.PriceText = RefTo(priceText);
  window.CompleteTrackHolder = RefTo(complete);
  window.CompleteTrackText = RefTo(completeText);
  // Each state pairs a caption with a tint set for the same button, so selecting, buying and being
  // locked differ in look and not in layout. The "Select" given to the button above is just its
  // first text.
  window.UnlockedState = {"SELECT", Tints(kAccent)};
  window.MoneyLockState = {"BUY", Tints({0.15f, 0.6f, 0.25f, 1.0f})};
  window.TrackLockState = {"LOCKED", Tints({0.35f, 0.35f, 0.38f, 1.0f})};
  window.SetSelectButton(&select);
  // Linked apart from the button, so that the window can change the wording along with the state.
  window.ButtonText = engine::Ref<engine::Text>(select.caption());
}

// Builds the opening window: one column of buttons at the left and two small buttons in the top
// corners. It links the buttons to the menu's fields but not the windows they lead to, which do
// not exist yet; BuildMainMenuScene does that.
ui::MainMenuUI& BuildMainMenu(engine::Transform& canvas) {
  auto& menu = MakeWindow<ui::MainMenuUI>(canvas, "MainMenuUI");
  engine::Transform& root = menu.transform();
  engine::Image& column = Panel(root, "Buttons", {0.0f, 0.5f}, {90.0f, 40.0f}, {560.0f, 700.0f});
  engine::Transform& c = column.transform();
  Label(c, "Title", "COUNTERSTEER", 64.0f, {0.5f, 0.0f}, {0.0f, 40.0f}, {520.0f, 80.0f}, kAccent).bold = true;
  Label(c, "Subtitle", "drift  \u00b7  race  \u00b7  win", 26.0f, {0.5f, 0.0f}, {0.0f, 118.0f}, {520.0f, 36.0f}, kDim);
  // The buttons are stacked with 18 units between them: 180 + 84 + 18 gives 282 for the next, then
  // 282 + 76 + 18 gives 376, and so on to 564. A changed height moves everything below it.
  menu.StartGameButton = RefTo(Btn(c, "StartGameButton", "SINGLE PLAYER", {0.5f, 0.0f}, {0.0f, 180.0f}, {460.0f, 84.0f}, kAccent, 36.0f));
  menu.StartMultiplayerButton = RefTo(Btn(c, "StartMultiplayerButton", "ONLINE", {0.5f, 0.0f}, {0.0f, 282.0f}, {460.0f, 76.0f}));
  menu.SettingsButton = RefTo(Btn(c, "SettingsButton", "SETTINGS", {0.5f, 0.0f}, {0.0f, 376.0f}, {460.0f, 76.0f}));
  menu.LeaderButton = RefTo(Btn(c, "LeaderButton", "LEADERBOARD", {0.5f, 0.0f}, {0.0f, 470.0f}, {460.0f, 76.0f}));
  menu.AvatarButton = RefTo(Btn(c, "AvatarButton", "PROFILE", {0.5f, 0.0f}, {0.0f, 564.0f}, {226.0f, 76.0f}));
  menu.QuitButton = RefTo(Btn(c, "QuitButton", "QUIT", {0.5f, 0.0f}, {117.0f, 564.0f}, {226.0f, 76.0f}, {0.32f, 0.12f, 0.12f, 1.0f}));
  // Btn put the profile button in the middle, partly under the quit button. At -117 and 117 the
  // two, each 226 wide, leave 8 units between them and together span the 460 of the buttons above.
  RectOf(*menu.AvatarButton).anchoredPosition.x = -117.0f;
  // The column reaches from 90 to 650, so an offset of -700 puts its right edge at -50, wholly off
  // the canvas.
  SlidePanels(menu, {{"Buttons", {-700.0f, 0.0f}}});
  // Beside the money readout a coins button (no action of the menu's own); the avatar top left,
  // where the other windows have their back button, clear of the banner at the top middle.
  menu.CoinsButton = RefTo(Btn(root, "CoinsButton", "+", {1.0f, 0.0f}, {-40.0f, 34.0f}, {64.0f, 64.0f}, {0.15f, 0.6f, 0.25f, 1.0f}, 40.0f));
  // AvatarButtonn, with the second n, is a field of its own beside AvatarButton; both need a
  // button.
  menu.AvatarButtonn = RefTo(Btn(root, "AvatarButtonn", "ME", {0.0f, 0.0f}, {40.0f, 34.0f}, {64.0f, 64.0f}, kButton, 26.0f));
  return menu;
}

// Builds the track chooser: the texts and arrows are placed from the panel's top and the shop
// parts from its bottom. The caption, info and best texts start empty and are handed to the window
// to fill.
ui::SelectTrackUI& BuildTrackWindow(engine::Transform& canvas) {
  auto& window = MakeWindow<ui::SelectTrackUI>(canvas, "SelectTrackUI");
  engine::Transform& root = window.transform();
  engine::Image& panel = Panel(root, "TrackPanel", {0.5f, 0.5f}, {0.0f, 40.0f}, {1100.0f, 640.0f});
  engine::Transform& p = panel.transform();
  Label(p, "Heading", "CHOOSE A TRACK", 30.0f, {0.5f, 0.0f}, {0.0f, 30.0f}, {900.0f, 40.0f}, kDim);
  engine::Text& caption = Label(p, "TrackCaptionText", "", 60.0f, {0.5f, 0.0f}, {0.0f, 90.0f}, {820.0f, 80.0f});
  caption.bold = true;
  engine::Text& info = Label(p, "TrackInfoText", "", 28.0f, {0.5f, 0.0f}, {0.0f, 190.0f}, {960.0f, 44.0f}, kDim);
  engine::Text& best = Label(p, "BestText", "", 34.0f, {0.5f, 0.0f}, {0.0f, 260.0f}, {900.0f, 50.0f}, kGold);
  window.NextTrackButton = RefTo(Btn(p, "NextTrackButton", ">", {1.0f, 0.0f}, {-30.0f, 90.0f}, {90.0f, 90.0f}, kButton, 54.0f));
  window.PrevTrackButton = RefTo(Btn(p, "PrevTrackButton", "<", {0.0f, 0.0f}, {30.0f, 90.0f}, {90.0f, 90.0f}, kButton, 54.0f));
  window.TrackCaptionText = RefTo(caption);
  window.TrackInfoText = RefTo(info);
  window.BestText = RefTo(best);
  // The button sits 40 units above the panel's bottom edge, and the price row's offset becomes -40
  // - 96 = -136.
  BuildShopParts(window, p, {0.5f, 1.0f}, {0.0f, -40.0f});
  SlidePanels(window, {{"TrackPanel", kFromBelow}});
  return window;
}

// Builds the car chooser round the 3D stand instead of on one large panel. The stand and the
// camera belong to the scene and not to the canvas, so they must be made first and are passed in
// to be linked at the end.
ui::SelectCarMenuUI& BuildCarWindow(engine::Transform& canvas, engine::GameObject& stand, ui::CameraInMainMenu& camera) {
  auto& window = MakeWindow<ui::SelectCarMenuUI>(canvas, "SelectCarMenuUI");
  engine::Transform& root = window.transform();
  // A soft vignette at the bottom that the panels sit on (the car stays in clear view).
  engine::Image& backdrop = Panel(root, "SelectCarBackground", {0.5f, 1.0f}, {0.0f, 0.0f}, {1920.0f, 330.0f},
                                  {0.02f, 0.03f, 0.05f, 0.55f});
  window.SelectCarBackground = RefTo(backdrop.gameObject());
  // The car's name under the banner's place at the top middle.
  engine::Image& header = Panel(root, "CaptionPanel", {0.5f, 0.0f}, {0.0f, 160.0f}, {760.0f, 100.0f});
  engine::Text& caption = Label(header.transform(), "CarCaptionText", "", 54.0f, {0.5f, 0.5f}, {}, {560.0f, 90.0f});
  caption.bold = true;
  window.CarCaptionText = RefTo(caption);
  // The caption's 560 units, centred in a header of 760, leave 100 free at each side; each arrow
  // uses 10 + 80 of them.
  window.SetPrevCarButton = RefTo(Btn(header.transform(), "SetPrevCarButton", "<", {0.0f, 0.5f}, {10.0f, 0.0f}, {80.0f, 80.0f}, kButton, 50.0f));
  window.SetNextCarButton = RefTo(Btn(header.transform(), "SetNextCarButton", ">", {1.0f, 0.5f}, {-10.0f, 0.0f}, {80.0f, 80.0f}, kButton, 50.0f));

  // Bottom left, two tabs over one place: the figures and the paint, each sliding in from
  // below when its tab is chosen while the other slides away.
  engine::GameObject& tabs = UIFactory::CreateObject(root, "CarPanels");
  // The slot holds the tabs in its top 64 units and a panel from 80 down: 80 + 250 fills its
  // height of 330.
  RectOf(tabs).Place({0.0f, 1.0f}, {60.0f, -50.0f}, {600.0f, 330.0f});
  engine::Transform& slot = tabs.transform();
  // Makes an empty object whose rectangle marks a place. The window gets two of these as the shown
  // and hidden positions of its panels.
  const auto at = [&slot](const char* name, glm::vec2 pos, glm::vec2 size) -> engine::GameObject& {
    engine::GameObject& marker = UIFactory::CreateObject(slot, name);
    RectOf(marker).Place({0.0f, 0.0f}, pos, size);
    return marker;
  };
  engine::GameObject& shownAt = at("ShownPanelPos", {0.0f, 80.0f}, {600.0f, 250.0f});
  // Out of view: the slot's top is 330 + 50 = 380 units above the canvas's bottom edge, so a panel
  // 520 down begins 140 below that edge. The paint panel is built at this same place, so change
  // the two together.
  engine::GameObject& hiddenAt = at("HiddenPanelPos", {0.0f, 520.0f}, {600.0f, 250.0f});
  engine::Button& paramsTab = Btn(slot, "ParamsPanelTab", "FIGURES", {0.0f, 0.0f}, {0.0f, 0.0f}, {290.0f, 64.0f}, kButton, 28.0f);
  engine::Button& colorTab = Btn(slot, "ColorPanelTab", "PAINT", {0.0f, 0.0f}, {310.0f, 0.0f}, {290.0f, 64.0f}, kButton, 28.0f);
  // The strip is as wide as a tab and starts under FIGURES, matching the figures panel, which is
  // built in the shown place.
  engine::Image& chosenTab = Panel(slot, "SelectedButtonBackground", {0.0f, 0.0f}, {0.0f, 64.0f}, {290.0f, 6.0f}, kAccent);
  // Decoration: it must not take pointer hits meant for the controls.
  chosenTab.raycastTarget = false;
  window.ShownPanelPos = RefTo(shownAt);
  window.HiddenPanelPos = RefTo(hiddenAt);
  window.SelectedButtonBackground = RefTo(chosenTab.gameObject());
  window.ParamsPanelTab = RefTo(paramsTab);
  window.ColorPanelTab = RefTo(colorTab);
  window.MovePanelsSpeed = 12.0f;
  // The listeners hold this reference instead of a plain pointer and test it on each click, so a
  // click does nothing if the window has gone.
  engine::Ref<ui::SelectCarMenuUI> self(&window);
  paramsTab.onClick.AddListener([self] {
    if (ui::SelectCarMenuUI* w = self.Get()) w->OnSelectParamsPanel();
  });
  colorTab.onClick.AddListener([self] {
    if (ui::SelectCarMenuUI* w = self.Get()) w->OnSelectColorPanel();
  });

  // Figures.
  engine::Image& params = Panel(slot, "CarParamsUI", {0.0f, 0.0f}, {0.0f, 80.0f}, {600.0f, 250.0f});
  auto& paramsUI = params.gameObject().AddComponent<ui::CarParamsUI>();
  // The two arrays go together by index: a caption added or moved here needs the same change in
  // figures, and the loop's count of 3 must follow.
  const char* names[] = {"POWER", "CONTROL", "MASS"};
  ui::CarParamsUI::Figure* figures[] = {&paramsUI.Power, &paramsUI.Control, &paramsUI.Mass};
  for (int i = 0; i < 3; ++i) {
    // Rows start at 40, 106 and 172; the last one ends at 212, inside the panel's 250.
    const float y = 40.0f + 66.0f * static_cast<float>(i);
    Label(params.transform(), names[i], names[i], 26.0f, {0.0f, 0.0f}, {30.0f, y}, {170.0f, 40.0f}, kDim,
          engine::TextAnchor::MiddleLeft);
    // The 20-high bars are centred in the 40-high row by the added 10. The accent bar has the same
    // place and size as this dark one and is made after it, so the back shows wherever the bar is
    // shortened.
    Panel(params.transform(), "BarBack", {0.0f, 0.0f}, {200.0f, y + 10.0f}, {260.0f, 20.0f}, {0.2f, 0.22f, 0.28f, 1.0f});
    engine::Image& bar = Panel(params.transform(), "Bar", {0.0f, 0.0f}, {200.0f, y + 10.0f}, {260.0f, 20.0f}, kAccent);
    // The value's box begins 10 units before the bar's end at 460, but its text is aligned right,
    // towards 580, which keeps short figures clear of the bar.
    engine::Text& value = Label(params.transform(), "Value", "", 26.0f, {0.0f, 0.0f}, {450.0f, y}, {130.0f, 40.0f}, kText,
                                engine::TextAnchor::MiddleRight);
    figures[i]->Bar = RefTo(bar);
    figures[i]->Value = RefTo(value);
  }
  window.CarParammsPanel = RefTo(paramsUI);

  // Paint swatches, first out of view below the figures.
  engine::Image& colors = Panel(slot, "CarSetColorUI", {0.0f, 0.0f}, {0.0f, 520.0f}, {600.0f, 250.0f});
  Label(colors.transform(), "PaintCaption", "CHOOSE A COLOUR", 26.0f, {0.5f, 0.0f}, {0.0f, 30.0f}, {400.0f, 40.0f}, kDim);
  // One swatch is built here, and the colour panel gets it by reference together with the spacing
  // between presets.
  engine::Button& swatchButton = UIFactory::CreateButton(colors.transform(), "ColorPresent", "");
  RectOf(swatchButton).Place({0.0f, 0.0f}, {45.0f, 110.0f}, {50.0f, 50.0f});
  // Made before the colour image and larger, 62 against 50, so it shows as a rim of 6 units round
  // the colour.
  engine::Image& marker = Panel(swatchButton.transform(), "SelectedObject", {0.5f, 0.5f}, {}, {62.0f, 62.0f}, kText);
  engine::Image& main = Panel(swatchButton.transform(), "MainColorImage", {0.5f, 0.5f}, {}, {50.0f, 50.0f}, kText);
  // Starts with zero alpha, so no gloss is seen until the swatch component sets some.
  engine::Image& gloss = Panel(swatchButton.transform(), "SmoothnessImage", {0.5f, 0.0f}, {0.0f, 4.0f}, {42.0f, 14.0f},
                               {1.0f, 1.0f, 1.0f, 0.0f});
  // These three images lie over the button. With raycasts off, pointer hits pass them and reach
  // the button itself.
  marker.raycastTarget = false;
  main.raycastTarget = false;
  gloss.raycastTarget = false;
  // The button's own image is made invisible, so that its tint does not show round the swatch; the
  // colour seen is MainColorImage's.
  if (auto* image = swatchButton.GetComponent<engine::Image>()) image->color = {0, 0, 0, 0};
  auto& swatch = swatchButton.gameObject().AddComponent<ui::ColorPresentUI>();
  swatch.MainColorImage = RefTo(main);
  swatch.SmoothnessImage = RefTo(gloss);
  swatch.SelectedObject = RefTo(marker.gameObject());
  auto& colorUI = colors.gameObject().AddComponent<ui::CarSetColorUI>();
  colorUI.ColorPresentRef = RefTo(swatch);
  colorUI.OffsetBetweenPresets = 18.0f;
  window.CarSetColorPanel = RefTo(colorUI);

  // Lock, price and the main button, bottom right.
  engine::GameObject& shop = UIFactory::CreateObject(root, "ShopPanel");
  RectOf(shop).Place({1.0f, 1.0f}, {-60.0f, -50.0f}, {640.0f, 250.0f});
  BuildShopParts(window, shop.transform(), {0.5f, 1.0f}, {0.0f, -10.0f});
  // BuildShopParts puts the sign 24 units down, which suits the tall track panel. This one is 250
  // high, so the sign moves up to its top edge.
  RectOf(*window.LockedHolder).Place({0.5f, 0.0f}, {0.0f, 0.0f}, {220.0f, 44.0f});
  window.CarPosition = RefTo(stand);
  window.MenuCamera = RefTo(camera);
  // Each offset clears the canvas. The header's bottom is at 160 + 100 = 260, so -260 takes it
  // just off the top; the tabs' slot reaches 380 above the bottom edge and moves 420; the shop
  // panel reaches 640 + 60 = 700 in from the right and moves 760.
  SlidePanels(window, {{"CaptionPanel", {0.0f, -260.0f}}, {"CarPanels", {0.0f, 420.0f}}, {"ShopPanel", {760.0f, 0.0f}}});
  return window;
}

// Builds the settings panel as rows, each with a caption at the left and its control at the right,
// and two toggles below. The drop-downs are created with empty lists, as the choices are not known
// here.
ui::SettingsUI& BuildSettingsWindow(engine::Transform& canvas) {
  auto& window = MakeWindow<ui::SettingsUI>(canvas, "SettingsUI");
  engine::Image& panel = Panel(window.transform(), "SettingsPanel", {0.5f, 0.5f}, {}, {900.0f, 660.0f});
  engine::Transform& p = panel.transform();
  Label(p, "Heading", "SETTINGS", 48.0f, {0.5f, 0.0f}, {0.0f, 30.0f}, {800.0f, 70.0f}).bold = true;
  // Makes just the caption of a row. The control is placed on its own with the same y, so the two
  // numbers have to be kept equal.
  const auto row = [&p](const char* caption, float y) {
    Label(p, caption, caption, 32.0f, {0.0f, 0.0f}, {60.0f, y}, {320.0f, 70.0f}, kDim, engine::TextAnchor::MiddleLeft);
  };
  row("Quality", 120.0f);
  engine::Dropdown& quality = UIFactory::CreateDropdown(p, "QualityDropdown", {});
  RectOf(quality).Place({1.0f, 0.0f}, {-60.0f, 120.0f}, {400.0f, 70.0f});
  row("Controls", 210.0f);
  engine::Dropdown& control = UIFactory::CreateDropdown(p, "ControlDropdown", {});
  RectOf(control).Place({1.0f, 0.0f}, {-60.0f, 210.0f}, {400.0f, 70.0f});
  // Makes a whole volume row and returns its slider, so that both sliders look and sit alike.
  const auto volume = [&p, &row](const char* caption, const char* name, float y) -> engine::Slider& {
    row(caption, y);
    engine::Slider& slider = UIFactory::CreateSlider(p, name, 1.0f);
    // The added 13 centres the 44-high slider in a 70-high row: (70 - 44) / 2 = 13.
    RectOf(slider).Place({1.0f, 0.0f}, {-80.0f, y + 13.0f}, {360.0f, 44.0f});
    if (auto* track = slider.GetComponent<engine::Image>()) track->color = {0.24f, 0.26f, 0.32f, 1.0f};
    slider.fillColor = kAccent;
    // Written out by hand because Tints gives selected the same colour as highlighted, while here
    // the handle chosen with the keys has to stand out from one under the pointer.
    engine::ColorBlock tints;
    tints.normalColor = {0.86f, 0.86f, 0.88f, 1.0f};
    tints.highlightedColor = Color::White();
    tints.pressedColor = Color::White();
    tints.selectedColor = {1.0f, 0.78f, 0.45f, 1.0f};  // a warm handle: the keys move this one
    tints.disabledColor = {0.45f, 0.45f, 0.48f, 0.6f};
    slider.colors = tints;
    return slider;
  };
  engine::Slider& soundVolume = volume("Sound volume", "SoundVolumeSlider", 300.0f);
  engine::Slider& musicVolume = volume("Music volume", "MusicVolumeSlider", 390.0f);
  engine::Toggle& sound = UIFactory::CreateToggle(p, "SoundToggle", "Sound");
  RectOf(sound).Place({0.0f, 0.0f}, {60.0f, 510.0f}, {60.0f, 60.0f});
  engine::Toggle& ai = UIFactory::CreateToggle(p, "EnableAIToggle", "Computer cars");
  RectOf(ai).Place({0.0f, 0.0f}, {460.0f, 510.0f}, {60.0f, 60.0f});
  // The factory makes the toggles' labels itself, so their style is set afterwards through the
  // child texts.
  for (engine::Toggle* t : {&sound, &ai})
    for (engine::Text* label : t->gameObject().GetComponentsInChildren<engine::Text>()) {
      label->color = kText;
      label->fontSize = 32.0f;
    }
  // The drop-downs come from the factory and not from Btn, so they get the same white image and
  // tints here to match the other buttons.
  for (engine::Dropdown* d : {&quality, &control}) {
    if (auto* image = d->GetComponent<engine::Image>()) image->color = Color::White();
    d->colors = Tints(kButton);
    if (engine::Text* caption = d->captionText.Get()) {
      caption->color = kText;
      caption->fontSize = 30.0f;
    }
  }
  window.QualityDropdown = RefTo(quality);
  window.ControlDropdown = RefTo(control);
  window.SoundToggle = RefTo(sound);
  window.SoundVolumeSlider = RefTo(soundVolume);
  window.MusicVolumeSlider = RefTo(musicVolume);
  window.EnableAIToggle = RefTo(ai);
  SlidePanels(window, {{"SettingsPanel", kFromBelow}});
  return window;
}

// Builds the profile panel. The window gets two parts, the text that shows the nickname and the
// field that takes a new one; neither is given a name here.
ui::AvatarUI& BuildAvatarWindow(engine::Transform& canvas) {
  auto& window = MakeWindow<ui::AvatarUI>(canvas, "AvatarUI");
  engine::Image& panel = Panel(window.transform(), "AvatarPanel", {0.5f, 0.5f}, {}, {860.0f, 440.0f});
  engine::Transform& p = panel.transform();
  Label(p, "Heading", "PROFILE", 48.0f, {0.5f, 0.0f}, {0.0f, 30.0f}, {760.0f, 70.0f}).bold = true;
  engine::Text& name = Label(p, "NickNameText", "", 40.0f, {0.5f, 0.0f}, {0.0f, 120.0f}, {760.0f, 60.0f}, kAccent);
  Label(p, "Hint", "Nickname (press Enter to keep it)", 26.0f, {0.5f, 0.0f}, {0.0f, 200.0f}, {760.0f, 40.0f}, kDim);
  engine::InputField& field = UIFactory::CreateInputField(p, "NickNameField", "Your nickname");
  RectOf(field).Place({0.5f, 0.0f}, {0.0f, 260.0f}, {600.0f, 80.0f});
  window.NickNameField = RefTo(field);
  window.NickNameText = RefTo(name);
  SlidePanels(window, {{"AvatarPanel", kFromBelow}});
  return window;
}

// Builds a window with a heading and one message, using the LeaderboardUI type whatever the
// heading says. Two names are relied on elsewhere: MainMenuObjects::Find knows the leaderboard by
// its object name, and BuildBoard looks for the child called "Panel".
ui::LeaderboardUI& BuildMessageWindow(engine::Transform& canvas, const char* name, const char* heading, std::string message) {
  auto& window = MakeWindow<ui::LeaderboardUI>(canvas, name);
  engine::Image& panel = Panel(window.transform(), "Panel", {0.5f, 0.5f}, {}, {900.0f, 400.0f});
  Label(panel.transform(), "Heading", heading, 48.0f, {0.5f, 0.0f}, {0.0f, 40.0f}, {800.0f, 70.0f}).bold = true;
  engine::Text& text = Label(panel.transform(), "MessageText", "", 34.0f, {0.5f, 0.5f}, {0.0f, 30.0f}, {800.0f, 160.0f}, kDim);
  window.MessageText = RefTo(text);
  window.Message = std::move(message);
  SlidePanels(window, {{"Panel", kFromBelow}});
  return window;
}

// The leaderboard: the drift-score board of the back-end (embedded unless the profile names a
// server), logged in the first time the window opens, with its status line.
void BuildBoard(ui::LeaderboardUI& window) {
  // Needs a window from BuildMessageWindow: the "Panel" child and the message text are used
  // straight away and have to exist.
  engine::Transform& panel = *window.transform().Find("Panel");
  // Grows the panel from 400 to 640 high to hold the rows. Its position stays as it was, so the
  // slide recorded earlier still ends in the right place.
  RectOf(panel.gameObject()).sizeDelta = {900.0f, 640.0f};
  engine::Text* status = window.MessageText.Get();
  // The message text moves from the middle to the panel's bottom edge and serves as the status
  // line under the rows.
  RectOf(*status).Place({0.5f, 1.0f}, {0.0f, -30.0f}, {800.0f, 50.0f});
  status->fontSize = 28.0f;
  engine::GameObject& rowTemplate = UIFactory::CreateObject(panel, "RowTemplate");
  RectOf(rowTemplate).Place({0.5f, 0.0f}, {0.0f, 0.0f}, {780.0f, 64.0f});
  auto& row = rowTemplate.AddComponent<RankingViewData>();
  row.txtRank = RefTo(Label(rowTemplate.transform(), "Rank", "", 32.0f, {0.0f, 0.5f}, {10.0f, 0.0f}, {90.0f, 60.0f}, kAccent,
                            engine::TextAnchor::MiddleLeft));
  row.txtDisplayName = RefTo(Label(rowTemplate.transform(), "Name", "", 32.0f, {0.0f, 0.5f}, {110.0f, 0.0f}, {440.0f, 60.0f}, kText,
                                   engine::TextAnchor::MiddleLeft));
  row.txtScore = RefTo(Label(rowTemplate.transform(), "Score", "", 32.0f, {1.0f, 0.5f}, {-10.0f, 0.0f}, {220.0f, 60.0f}, kGold,
                             engine::TextAnchor::MiddleRight));
  // The template stays off, or it would show as an empty row above the list.
  rowTemplate.SetActive(false);
  engine::GameObject& list = UIFactory::CreateObject(panel, "List");
  RectOf(list).Place({0.5f, 0.0f}, {0.0f, 130.0f}, {780.0f, 360.0f});
  engine::GameObject& board = UIFactory::CreateObject(window.transform(), "Board");
  // Switched off before the view and the login are added, so neither wakes until EnabledAction
  // below switches the board on.
  board.SetActive(false);
  auto& view = board.AddComponent<RankingView>();
  view.rankingName = "DriftScore";
  // Tied to the layout: rows are 72 apart, so five need the list's 360 units. More rows need a
  // taller list and panel.
  view.rankingDataSize = 5;
  view.templateRankingData = RefTo(rowTemplate);
  view.scrollRect = RefTo(list);
  auto& login = board.AddComponent<BackendLogin>();
  // The two functions below are kept by the window and run long after this call, so they capture
  // references and test them instead of holding the local variables.
  engine::Ref<BackendLogin> loginRef(&login);
  engine::Ref<RankingView> viewRef(&view);
  engine::Ref<engine::GameObject> boardRef(&board);
  // The rows sit one under the other once made.
  window.Status = [loginRef, viewRef]() -> std::string {
    // Asking for the status also lays out the rows: each call sets the present ones 72 apart, 64
    // of height and 8 of gap, so rows that arrive later fall into place at the next call. A
    // missing row takes no space, as y grows for present ones alone.
    if (RankingView* v = viewRef.Get()) {
      float y = 0.0f;
      for (const auto& r : v->rankingDataList)
        if (RankingViewData* d = r.Get()) {
          RectOf(*d).anchoredPosition = {0.0f, y};
          y += 72.0f;
        }
    }
    const BackendLogin* l = loginRef.Get();
    // The checks follow the order of the work: login failed, login still running, view still busy.
    // The rows are looked at once all three have passed, so an empty board is not reported while
    // data is still on its way.
    if (!l || l->HasError()) return "The leaderboard is not available.";
    if (!l->IsLoadComplete()) return "Connecting...";
    const RankingView* v = viewRef.Get();
    if (!v || v->state != BackendViewBase::State::Idle) return "Loading...";
    // A row may exist without a rank in it. The first one with a rank text is enough to say that
    // there are scores.
    for (const auto& r : v->rankingDataList)
      if (const RankingViewData* d = r.Get(); d && d->txtDisplayName && !d->txtRank->text.empty()) return "Best drift scores";
    return "No drift scores on the board yet: race a drift track!";
  };
  // An action set earlier is kept and run first, so the login is added to it and does not replace
  // it.
  const auto previous = window.EnabledAction;
  window.EnabledAction = [previous, boardRef, loginRef] {
    if (previous) previous();
    engine::GameObject* b = boardRef.Get();
    // An active board means the login was started at an earlier opening, so opening the window
    // again does not repeat it.
    if (!b || b->activeSelf()) return;
    // The components were added while the board was off, so it is switched on before the login is
    // asked to work.
    b->SetActive(true);
    if (BackendLogin* l = loginRef.Get()) l->LoginWithEditor();
  };
}

// The lobby window (its panels, the room screens reporting through the car and track windows)
// and the room check that brings a player still in a room back to it.
lobby::LobbyWindow BuildOnlineWindow(engine::Transform& canvas, ui::SelectTrackUI& tracks, ui::SelectCarMenuUI& cars) {
  // The room screens do not get choosers of their own: they borrow the track and car windows of
  // the single-player path, which therefore have to be built before this call.
  lobby::LobbyWindow online = lobby::BuildLobbyWindow(canvas);
  engine::Ref<ui::SelectTrackUI> trackWindow(&tracks);
  engine::Ref<ui::SelectCarMenuUI> carWindow(&cars);
  for (lobby::InRoomUI* screen : {online.inRoom, online.inRandomRoom}) {
    // Linked as plain windows, which is enough to open them; the functions below give the screen
    // the one further thing it needs, a way to hear what was chosen.
    screen->SelectTrackUI = engine::Ref<ui::Window>(&tracks);
    screen->SelectCarMenuUI = engine::Ref<ui::Window>(&cars);
    // The screen passes its own action in here, and that takes the place of the action the track
    // window held before. Both room screens share the one window, so the last to set it gets the
    // choice.
    screen->SetOnSelectTrackAction = [trackWindow](std::function<void(GameBalance::TrackPreset*)> action) {
      if (trackWindow) trackWindow->OnSelectTrackAction = std::move(action);
    };
    screen->SetOnSelectCarAction = [carWindow](std::function<void(GameBalance::CarPreset*)> action) {
      if (carWindow) carWindow->OnSelectCarAction = std::move(action);
    };
  }
  // An object of its own in the world and not a child of the lobby window, which stays off until
  // opened; as its child, the check could not run before that.
  engine::GameObject& check = canvas.gameObject().world().CreateObject("CheckRoomInMainMenu");
  check.AddComponent<lobby::CheckRoomInMainMenu>().LobbyManager = engine::Ref<lobby::LobbyManager>(online.manager);
  return online;
}

// The stand: a round floor under the car, a ring of light round it, the car's marker.
engine::GameObject& BuildStand(engine::World& world) {
  // Makes the showroom's meshes and returns the empty CarPosition object, not the floor, as that
  // is what the car window is given as its stand.
  engine::GameObject& floor = world.CreateObject("Stand");
  engine::MeshBuilder builder("Stand");
  constexpr int kSides = 48;
  // Despite its name this makes a full disc: for each side a wedge from the centre at height y1
  // and a wall from there down to y0. There is no underside.
  const auto ring = [&builder](float radius, float y0, float y1) {
    for (int i = 0; i < kSides; ++i) {
      // Each side covers 360 / 48 = 7.5 degrees. The last one ends at a full turn and so closes on
      // the first.
      const float a0 = 6.2831853f * static_cast<float>(i) / kSides;
      const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSides;
      const glm::vec3 p0{std::sin(a0) * radius, y1, std::cos(a0) * radius};
      const glm::vec3 p1{std::sin(a1) * radius, y1, std::cos(a1) * radius};
      builder.Triangle({0.0f, y1, 0.0f}, p0, p1);
      builder.Quad({p1.x, y0, p1.z}, {p0.x, y0, p0.z}, p0, p1);
    }
  };
  // The top is at 0.08, and the wall goes down to -0.05, which is the top of the showroom floor,
  // so no gap shows under the stand.
  ring(3.6f, -0.05f, 0.08f);
  // Share is called on a moved builder, so neither the builder nor ring, which refers to it, may
  // be used after this.
  floor.AddComponent<engine::MeshRenderer>(std::move(builder).Share(), engine::Material("Stand", {0.16f, 0.17f, 0.2f, 1.0f}, 0.7f));
  engine::GameObject& rim = world.CreateObject("Stand Rim", &floor.transform());
  engine::MeshBuilder rimBuilder("Stand Rim");
  for (int i = 0; i < kSides; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / kSides;
    const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSides;
    // A flat band from 3.45 out to the stand's edge at 3.6. It lies at height 0.1, 0.02 above the
    // stand's top, so the two surfaces do not flicker through each other.
    const float r0 = 3.45f, r1 = 3.6f;
    rimBuilder.Quad({std::sin(a0) * r1, 0.1f, std::cos(a0) * r1}, {std::sin(a1) * r1, 0.1f, std::cos(a1) * r1},
                    {std::sin(a1) * r0, 0.1f, std::cos(a1) * r0}, {std::sin(a0) * r0, 0.1f, std::cos(a0) * r0});
  }
  rim.AddComponent<engine::MeshRenderer>(std::move(rimBuilder).Share(), engine::Material("Stand Rim", kAccent, 0.2f));
  engine::GameObject& ground = world.CreateObject("Showroom Floor");
  engine::MeshBuilder groundBuilder("Showroom Floor");
  groundBuilder.Box({-60.0f, -0.2f, -60.0f}, {60.0f, -0.05f, 60.0f});
  ground.AddComponent<engine::MeshRenderer>(std::move(groundBuilder).Share(),
                                            engine::Material("Showroom Floor", {0.09f, 0.1f, 0.12f, 1.0f}, 0.3f));
  engine::GameObject& position = world.CreateObject("CarPosition");
  // The same 0.08 as the stand's top, so that a car put here rests on it; a change of the stand's
  // height has to be made here too.
  position.transform().SetPosition({0.0f, 0.08f, 0.0f});
  position.transform().SetEulerAngles({0.0f, 30.0f, 0.0f});
  return position;
}

// Whether this run of the game has shown its intro film already.
struct IntroFilmShown {
  bool shown = false;
};

// The intro film: it plays over the showroom when the menu first opens in a run of the game
// (the windows stay on top and answer at once), then the stand shows; coming back to the menu
// from a race goes straight to the stand. Where no decoder can play it, it is skipped.
void AddIntroVideo(engine::World& world) {
  // The flag lives in the game context, which outlasts the scene. Without a context there is
  // nowhere to remember it, and the film is added each time the menu is built.
  if (engine::GameContext* game = engine::GameContext::Current()) {
    IntroFilmShown& intro = game->Get<IntroFilmShown>();
    if (intro.shown) return;
    // Set through a reference, so that the change stays in the context, and before the film is
    // made, so a film that gets skipped is not tried again on the next visit.
    intro.shown = true;
  }
  engine::GameObject& intro = world.CreateObject("IntroVideo");
  intro.AddComponent<engine::VideoPlayer>().renderMode = engine::VideoRenderMode::CameraNearPlane;
  intro.AddComponent<components::playervideo>();
}

}  // namespace

// Registers the menu under the name from the game settings, or "MainMenuScene" when there are
// none, and returns that name for the caller to load. It also adds a stand model for the car
// presets, so the asset database has to be filled before this is called.
std::string RegisterMainMenuScene(engine::SceneState& scenes) {
  const GameBalance::GameSettings* game = GameBalance::B::GameSettings();
  const std::string name = game ? game->MainMenuSceneName() : std::string("MainMenuScene");
  engine::Templates& templates = engine::Templates::Current();
  for (const auto& car : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>()) {
    const std::string& model = car->CarTemplateForSelectMenu().name;
    // Presets without a menu template name are passed over, and a name already known keeps its
    // model. If two presets share a name, the first one's body is therefore used for both, and
    // registering again changes nothing.
    if (model.empty() || templates.Has(model)) continue;
    // A copy, because the template's builder runs later and should not depend on the preset still
    // being there.
    const CarBody body = car->CarTemplate().body;
    templates.Register(model, [body](engine::GameObject& root) { ui::CarInSelectMenuModel::BuildStandModel(root, body); });
  }
  scenes.Register(name, [](engine::World& world) { BuildMainMenuScene(world); });
  return name;
}

// The order of the steps matters: first the showroom, as the car window needs the stand and the
// camera; then the windows, switched off; then the links between them; then the wake, the board
// and lastly the window controller.
void BuildMainMenuScene(engine::World& world) {
  engine::GameObject& stand = BuildStand(world);
  engine::GameObject& view = world.CreateObject("Main Camera");
  view.SetTag(engine::Camera::kMainCameraTag);
  auto& lens = view.AddComponent<engine::Camera>();
  lens.fieldOfView = 45.0f;
  lens.backgroundColor = {0.05f, 0.06f, 0.09f, 1.0f};
  auto& camera = view.AddComponent<ui::CameraInMainMenu>();
  camera.StandCenter = {0.0f, 0.7f, 0.0f};
  engine::GameObject& sun = world.CreateObject("Directional Light");
  sun.transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
  sun.AddComponent<engine::Light>();
  AddIntroVideo(world);

  engine::GameObject& canvasObject = UIFactory::CreateCanvas(world, "MenuCanvas");
  engine::Transform& canvas = canvasObject.transform();
  engine::EventSystem* events = engine::EventSystem::current();
  // Made just when none is current, so an event system that exists already goes on handling the
  // input.
  if (!events) events = &UIFactory::CreateEventSystem(world);

  ui::MainMenuUI& menu = BuildMainMenu(canvas);
  ui::SelectTrackUI& tracks = BuildTrackWindow(canvas);
  ui::SelectCarMenuUI& cars = BuildCarWindow(canvas, stand, camera);
  ui::SettingsUI& settings = BuildSettingsWindow(canvas);
  ui::LeaderboardUI& leader = BuildMessageWindow(canvas, "LeaderboardUI", "LEADERBOARD", "The leaderboard is not available.");
  ui::AvatarUI& avatar = BuildAvatarWindow(canvas);
  // After the track and car windows, which the room screens use for their own choices.
  lobby::LobbyWindow online = BuildOnlineWindow(canvas, tracks, cars);
  // The build functions know just their own window, so the paths between windows are joined here:
  // the menu leads to the track window, and that one on to the car window. A link left out would
  // give a button with nowhere to go.
  menu.SelectTrackWindow = engine::Ref<ui::Window>(&tracks);
  menu.SettingsWindow = engine::Ref<ui::Window>(&settings);
  menu.LeaderWindow = engine::Ref<ui::Window>(&leader);
  menu.AvatarWindow = engine::Ref<ui::Window>(&avatar);
  menu.MultiplayerWindow = engine::Ref<ui::Window>(online.manager);
  tracks.CarWindow = engine::Ref<ui::Window>(&cars);
  // The arrows pick the menu's buttons from the first one on, and Enter works on the menu and
  // the settings as soon as they show.
  events->firstSelected = engine::Ref<engine::Selectable>(menu.StartGameButton.Get());
  menu.gameObject().AddComponent<ui::SelectWhenShown>().Target = engine::Ref<engine::Selectable>(menu.StartGameButton.Get());
  settings.gameObject().AddComponent<ui::SelectWhenShown>().Target =
      engine::Ref<engine::Selectable>(settings.QualityDropdown.Get());
  // Awake now, with every field set; the window system switches them off again at its creation.
  // (The lobby window stays off until it is opened: waking connects it.)
  for (ui::Window* window : std::initializer_list<ui::Window*>{&menu, &tracks, &cars, &settings, &leader, &avatar})
    window->gameObject().SetActive(true);
  BuildBoard(leader);  // after the first wake: the board logs in when a player opens the window

  // Always on top of the windows: the money, the version and the back button.
  engine::Image& moneyPanel = Panel(canvas, "MoneyPanel", {1.0f, 0.0f}, {-120.0f, 34.0f}, {290.0f, 64.0f}, kPanelLight);
  // The panel's right edge at -120 leaves 16 units to the menu's coins button, which reaches from
  // -104 to -40.
  engine::Text& money = Label(moneyPanel.transform(), "MoneyText", "", 36.0f, {0.5f, 0.5f}, {}, {270.0f, 60.0f}, kGold);
  money.bold = true;
  auto& moneyText = moneyPanel.gameObject().AddComponent<ui::MoneyText>();
  moneyText.Label = RefTo(money);
  // The label is built empty, so the stored amount is put in at once.
  moneyText.Show(kit::PlayerProfile::Money());
  engine::Text& version = Label(canvas, "VersionText", "", 22.0f, {0.0f, 1.0f}, {24.0f, -14.0f}, {600.0f, 30.0f}, kDim,
                                engine::TextAnchor::MiddleLeft);
  version.gameObject().AddComponent<ui::VersionText>().m_VersionText = RefTo(version);
  // In the same corner as the menu's ME button, at 40,34. The controller gets it below as
  // BackButton.
  engine::Button& back = Btn(canvas, "BackButton", "< BACK", {0.0f, 0.0f}, {40.0f, 34.0f}, {200.0f, 64.0f}, kButton, 30.0f);

  // Made after the wake above. The other way round, that wake would leave six windows switched on
  // together.
  engine::GameObject& windowsObject = world.CreateObject("WindowsController");
  auto& windows = windowsObject.AddComponent<ui::WindowsController>();
  windows.MainWindow = engine::Ref<ui::Window>(&menu);
  windows.BackButton = RefTo(back.gameObject());
  // The controller is looked up at the time of the click, so the listener holds nothing that could
  // go stale, and a click without a controller does nothing.
  back.onClick.AddListener([] {
    if (ui::WindowsController* w = ui::WindowsController::Instance()) w->OnBack();
  });

  // The ads: the kept manager with its banner, and the interstitial after a finished race.
  AddAdsObjects(world);
}

// Collects the menu's parts by type, for code that works the menu from outside. A part that is not
// in the world leaves its pointer null, so callers test before use, as the lobby autopilot does.
MainMenuObjects MainMenuObjects::Find(const engine::World& world) {
  MainMenuObjects found;
  found.windows = world.FindObjectOfType<ui::WindowsController>(true);
  found.mainMenu = world.FindObjectOfType<ui::MainMenuUI>(true);
  found.tracks = world.FindObjectOfType<ui::SelectTrackUI>(true);
  found.cars = world.FindObjectOfType<ui::SelectCarMenuUI>(true);
  found.settings = world.FindObjectOfType<ui::SettingsUI>(true);
  found.avatar = world.FindObjectOfType<ui::AvatarUI>(true);
  // Held under a more general type; the lobby autopilot casts it back to LobbyManager before using
  // it.
  found.multiplayer = world.FindObjectOfType<lobby::LobbyManager>(true);
  // The type alone is not enough, as BuildMessageWindow gives it to whatever window it makes, so
  // the object's name decides.
  for (ui::LeaderboardUI* w : world.FindObjectsOfType<ui::LeaderboardUI>(true)) {
    if (w->name() == "LeaderboardUI") found.leader = w;
  }
  return found;
}

}  // namespace scenes
