/*
 * Runs the car choice: stepping changes CurrentCarIndex, CarAt looks the car up in the current
 * list, and SelectCar rebuilds the stand model and passes the car to the figures and paint panels.
 * OnSelect stores the chosen car and either hands it to the caller's action or loads the race.
 * Independently of that, the tabs start a routine that slides the two panels by repeated calls of
 * StepPanels; OnEnable uses the same method to place them in one step.
 */
#include "ui/SelectCarMenuUI.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/World.h"
#include "platform/kit/ISetColor.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/B.h"
#include "settings/CarPreset.h"
#include "settings/MultiplayerSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"
#include "ui/CameraInMainMenu.h"
#include "ui/CarParamsUI.h"
#include "ui/CarSetColorUI.h"
#include "ui/WindowsController.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Returns the live list, not a copy. Null comes only from the online branch, when the multiplayer
// settings are missing.
std::vector<GameBalance::AssetRef<GameBalance::CarPreset>>* SelectCarMenuUI::Cars() {
  if (kit::WorldLoading::IsMultiplayer()) {
    GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
    return multiplayer ? &multiplayer->AvailableCarsForMultiplayer() : nullptr;
  }
  return &kit::WorldLoading::AvailableCars();
}

namespace {

// A missing list counts as empty, so callers need a single test for zero.
int CarCount() {
  auto* cars = SelectCarMenuUI::Cars();
  return cars ? static_cast<int>(cars->size()) : 0;
}

GameBalance::CarPreset* CarAt(int index) {
  auto* cars = SelectCarMenuUI::Cars();
  if (!cars || index < 0 || index >= static_cast<int>(cars->size())) return nullptr;
  return (*cars)[static_cast<std::size_t>(index)].get();
}

}  // namespace

void SelectCarMenuUI::Awake() {
  engine::Ref<SelectCarMenuUI> self(this);
  if (engine::Button* next = SetNextCarButton.Get()) next->onClick.AddListener([self] {
    if (SelectCarMenuUI* w = self.Get()) w->NextCar();
  });
  if (engine::Button* prev = SetPrevCarButton.Get()) prev->onClick.AddListener([self] {
    if (SelectCarMenuUI* w = self.Get()) w->PrevCar();
  });
  WindowWithShopLogic::Awake();
}

void SelectCarMenuUI::OnEnable() {
  WindowWithShopLogic::OnEnable();
  StepPanels(1.0f);  // the chosen tab's panel in view, at once
  // IsMultiplayer holds the mode of the last opening. After a change the index would point into a
  // different list, so it starts over.
  if (kit::WorldLoading::IsMultiplayer() != IsMultiplayer) {
    IsMultiplayer = kit::WorldLoading::IsMultiplayer();
    CurrentCarIndex = 0;
  }
  const int count = CarCount();
  if (count == 0) {
    engine::Log::Error("The car window has no cars to show ({0} list is empty)",
                       IsMultiplayer ? "the multiplayer cars'" : "the regime's cars'");
    // With no selected car OnSelect returns at once, so a car from an earlier list cannot be
    // chosen.
    SelectedCar = nullptr;
    if (engine::Button* button = SelectButton.Get()) button->interactable = false;
    return;
  }
  // The list may be shorter than last time: index 5 with 4 cars becomes 0.
  if (CurrentCarIndex < 0 || CurrentCarIndex >= count) CurrentCarIndex = 0;
  SelectCar(CarAt(CurrentCarIndex));
}

void SelectCarMenuUI::OnDisable() {
  // A slide cut off here needs no resuming, since OnEnable puts the panels in their final places.
  StopAllRoutines();
  WindowWithShopLogic::OnDisable();
}

void SelectCarMenuUI::Open() {
  // An action left by an earlier opener would otherwise receive this choice. Whoever wants the
  // choice must therefore set the action after calling Open.
  OnSelectCarAction = nullptr;
  SubmitIsPressed = true;
  if (CameraInMainMenu* camera = MenuCamera.Get()) camera->SetCarSelectMenu(true);
  if (engine::GameObject* back = SelectCarBackground.Get()) back->SetActive(true);
  WindowWithShopLogic::Open();
}

void SelectCarMenuUI::Close() {
  if (CameraInMainMenu* camera = MenuCamera.Get()) camera->SetCarSelectMenu(false);
  if (engine::GameObject* back = SelectCarBackground.Get()) back->SetActive(false);
  WindowWithShopLogic::Close();
}

void SelectCarMenuUI::NextCar() {
  const int count = CarCount();
  if (count == 0) return;
  // From the last of 4 cars: (3 + 1) % 4 is 0, so the first car follows.
  CurrentCarIndex = ((CurrentCarIndex + 1) % count + count) % count;
  SelectCar(CarAt(CurrentCarIndex));
}

void SelectCarMenuUI::PrevCar() {
  const int count = CarCount();
  if (count == 0) return;
  // The remainder of a negative number is negative in C++, so the count is added before the second
  // remainder: from index 0 of 4, -1 becomes 3.
  CurrentCarIndex = ((CurrentCarIndex - 1) % count + count) % count;
  SelectCar(CarAt(CurrentCarIndex));
}

// Shows the car at the current index again, rebuilding its model; when there is none, the present
// display stays.
void SelectCarMenuUI::setCar() {
  if (GameBalance::CarPreset* car = CarAt(CurrentCarIndex)) SelectCar(car);
}

void SelectCarMenuUI::SelectCar(GameBalance::CarPreset* newCar) {
  // The old model goes before the null check, so selecting null still clears the stand.
  if (engine::GameObject* old = CarInScene.Get()) engine::Destroy(*old);
  CarInScene = {};
  SelectedCar = newCar;
  if (!newCar) return;
  if (engine::Text* caption = CarCaptionText.Get()) caption->text = newCar->CarCaption();
  RefreshButtonState(newCar);

  const std::string templateName =
      newCar->CarTemplateForSelectMenu() ? newCar->CarTemplateForSelectMenu().name : newCar->CarTemplate().name;
  engine::GameObject* original = engine::Templates::Current().Find(templateName);
  // Stays null when there is no model or nothing on it can be painted; the paint panel is then
  // given the car with a null target.
  kit::ISetColor* paint = nullptr;
  if (!original) {
    engine::Log::Error("No stand model \"{0}\" for car {1}", templateName, newCar->name());
  } else {
    engine::GameObject& copy = gameObject().world().Instantiate(*original);
    if (engine::GameObject* stand = CarPosition.Get())
      copy.transform().SetPositionAndRotation(stand->transform().position(), stand->transform().rotation());
    // Activated only after it has been moved to the stand, so it does not first appear at the
    // template's own position.
    copy.SetActive(true);
    CarInScene = engine::Ref<engine::GameObject>(&copy);
    paint = copy.GetComponentInChildren<kit::ISetColor>();
    if (!paint) engine::Log::Error("The stand model of car {0} cannot be painted; its colour is not shown", newCar->name());
  }
  if (CarParamsUI* params = CarParammsPanel.Get()) params->SelectCar(*newCar);
  if (CarSetColorUI* colors = CarSetColorPanel.Get()) colors->SelectCar(newCar, paint);
}

void SelectCarMenuUI::OnSelect() {
  if (!SelectedCar) return;
  // SelectedCar is a bare pointer while WorldLoading is given the list's asset reference, so the
  // matching entry is searched for.
  auto* cars = Cars();
  if (cars)
    for (const auto& ref : *cars)
      if (ref.get() == SelectedCar) kit::WorldLoading::SetPlayerCar(ref);
  if (OnSelectCarAction) {
    // A copy is run because the action may reopen this window, and Open clears the member while
    // the call is still in progress.
    auto action = OnSelectCarAction;
    action(SelectedCar);
    return;
  }
  // No action means the window was opened for a single-player race.
  kit::WorldLoading::SetIsMultiplayer(false);
  const GameBalance::TrackPreset* track = kit::WorldLoading::LoadingTrack();
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  if (!track || !regime) {
    engine::Log::Error("No track chosen to race the {0} on", SelectedCar->CarCaption());
    return;
  }
  kit::LoadingScreenUI::LoadScene(track->SceneName(), regime->RegimeSceneName());
}

// Two routines at once would both step towards the same tab, moving the panels at double speed.
void SelectCarMenuUI::StopMovePanels() {
  StopRoutine(*MovePanelsRoutine);
}

void SelectCarMenuUI::OnSelectParamsPanel() {
  StopMovePanels();
  ColorPanelChosen = false;
  StartMovePanels();
}

void SelectCarMenuUI::OnSelectColorPanel() {
  StopMovePanels();
  ColorPanelChosen = true;
  StartMovePanels();
}

void SelectCarMenuUI::StartMovePanels() {
  if (!gameObject().activeInHierarchy()) return;  // placed when the window is enabled
  *MovePanelsRoutine = StartRoutine(MovePanels());
  // If the routine ended before StartRoutine returned, the assignment above has overwritten its
  // own reset with a finished handle; this clears it again.
  if (!IsRunning(*MovePanelsRoutine)) *MovePanelsRoutine = {};
}

engine::Routine SelectCarMenuUI::MovePanels() {
  // Real time: the menus move while a paused game stands still.
  while (!StepPanels(engine::Time::unscaledDeltaTime() * MovePanelsSpeed)) co_await engine::NextFrame();
  *MovePanelsRoutine = {};
}

namespace {

engine::RectTransform* RectOfObject(const engine::GameObject* object) {
  return object ? object->GetComponent<engine::RectTransform>() : nullptr;
}

// A step that covers a fraction of the remaining distance does not land exactly, so this cutoff
// ends the slide. With k = 0.5 a distance of 100 shrinks to about 0.39 in eight steps and is then
// set to the target.
constexpr float kPanelsThere = 0.5f;  // layout units

// One step of `from` towards `to`; true when it is there (and then set exactly).
bool Approach(float& from, float to, float k) {
  from += (to - from) * k;
  if (std::fabs(to - from) > kPanelsThere) return false;
  from = to;
  return true;
}

// A panel's step: it glides on both axes; it is there when its height is.
bool Slide(glm::vec2& at, glm::vec2 to, float k) {
  at.x += (to.x - at.x) * k;
  // Once the height has arrived, x is set to its target too, whatever distance it still had.
  if (!Approach(at.y, to.y, k)) return false;
  at.x = to.x;
  return true;
}

}  // namespace

bool SelectCarMenuUI::StepPanels(float k) {
  // At speed 5 a frame of 1/60 s gives about 0.083. A frame of 0.3 s would give 1.5 and overshoot,
  // so it is limited to 1; a value that is not finite also jumps straight to the target.
  k = std::clamp(std::isfinite(k) ? k : 1.0f, 0.0f, 1.0f);
  engine::RectTransform* params = RectOfObject(CarParammsPanel ? &CarParammsPanel->gameObject() : nullptr);
  engine::RectTransform* colors = RectOfObject(CarSetColorPanel ? &CarSetColorPanel->gameObject() : nullptr);
  engine::RectTransform* shownAt = RectOfObject(ShownPanelPos.Get());
  engine::RectTransform* hiddenAt = RectOfObject(HiddenPanelPos.Get());
  engine::RectTransform* shown = ColorPanelChosen ? colors : params;
  engine::RectTransform* hidden = ColorPanelChosen ? params : colors;
  bool there = true;
  // The call stands left of && so that it runs even when an earlier part has not arrived; the
  // other order would skip it. A missing panel or position counts as arrived, so it cannot keep
  // the routine going.
  if (shown && shownAt) there = Slide(shown->anchoredPosition, shownAt->anchoredPosition, k) && there;
  if (hidden && hiddenAt) there = Slide(hidden->anchoredPosition, hiddenAt->anchoredPosition, k) && there;
  engine::RectTransform* marker = RectOfObject(SelectedButtonBackground.Get());
  engine::Button* tab = ColorPanelChosen ? ColorPanelTab.Get() : ParamsPanelTab.Get();
  // The marker follows the tab horizontally only; its height is left as laid out.
  if (engine::RectTransform* tabRect = tab ? tab->rectTransform() : nullptr; marker && tabRect)
    there = Approach(marker->anchoredPosition.x, tabRect->anchoredPosition.x, k) && there;
  return there;
}

void SelectCarMenuUI::Update() {
  // The pressed flags belong to the window, so key state carries over from frame to frame; a
  // positive direction steps forward, any other back.
  BrowseByKeys(HorizontalIsPressed, SubmitIsPressed, SelectButton.Get(), SelectedCar != nullptr, [this](int direction) {
    if (direction > 0) NextCar();
    else PrevCar();
  });
}

}  // namespace ui
