#include "ui/SelectCarMenuUI.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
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

namespace ui {

std::vector<GameBalance::AssetRef<GameBalance::CarPreset>>* SelectCarMenuUI::Cars() {
  if (kit::WorldLoading::IsMultiplayer()) {
    GameBalance::MultiplayerSettings* multiplayer = GameBalance::B::MultiplayerSettings();
    return multiplayer ? &multiplayer->AvailableCarsForMultiplayer() : nullptr;
  }
  return &kit::WorldLoading::AvailableCars();
}

namespace {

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
  if (kit::WorldLoading::IsMultiplayer() != IsMultiplayer) {
    IsMultiplayer = kit::WorldLoading::IsMultiplayer();
    CurrentCarIndex = 0;
  }
  const int count = CarCount();
  if (count == 0) {
    engine::Log::Error("The car window has no cars to show ({0} list is empty)",
                       IsMultiplayer ? "the multiplayer cars'" : "the regime's cars'");
    SelectedCar = nullptr;
    if (engine::Button* button = SelectButton.Get()) button->interactable = false;
    return;
  }
  if (CurrentCarIndex < 0 || CurrentCarIndex >= count) CurrentCarIndex = 0;
  SelectCar(CarAt(CurrentCarIndex));
}

void SelectCarMenuUI::OnDisable() {
  StopAllRoutines();
  WindowWithShopLogic::OnDisable();
}

void SelectCarMenuUI::Open() {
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
  CurrentCarIndex = ((CurrentCarIndex + 1) % count + count) % count;
  SelectCar(CarAt(CurrentCarIndex));
}

void SelectCarMenuUI::PrevCar() {
  const int count = CarCount();
  if (count == 0) return;
  CurrentCarIndex = ((CurrentCarIndex - 1) % count + count) % count;
  SelectCar(CarAt(CurrentCarIndex));
}

void SelectCarMenuUI::setCar() {
  if (GameBalance::CarPreset* car = CarAt(CurrentCarIndex)) SelectCar(car);
}

void SelectCarMenuUI::SelectCar(GameBalance::CarPreset* newCar) {
  if (engine::GameObject* old = CarInScene.Get()) engine::Destroy(*old);
  CarInScene = {};
  SelectedCar = newCar;
  if (!newCar) return;
  if (engine::Text* caption = CarCaptionText.Get()) caption->text = newCar->CarCaption();
  RefreshButtonState(newCar);

  const std::string templateName =
      newCar->CarTemplateForSelectMenu() ? newCar->CarTemplateForSelectMenu().name : newCar->CarTemplate().name;
  engine::GameObject* original = engine::Templates::Current().Find(templateName);
  kit::ISetColor* paint = nullptr;
  if (!original) {
    engine::Log::Error("No stand model \"{0}\" for car {1}", templateName, newCar->name());
  } else {
    engine::GameObject& copy = gameObject().world().Instantiate(*original);
    if (engine::GameObject* stand = CarPosition.Get())
      copy.transform().SetPositionAndRotation(stand->transform().position(), stand->transform().rotation());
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
  auto* cars = Cars();
  if (cars)
    for (const auto& ref : *cars)
      if (ref.get() == SelectedCar) kit::WorldLoading::SetPlayerCar(ref);
  if (OnSelectCarAction) {
    auto action = OnSelectCarAction;
    action(SelectedCar);
    return;
  }
  kit::WorldLoading::SetIsMultiplayer(false);
  const GameBalance::TrackPreset* track = kit::WorldLoading::LoadingTrack();
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  if (!track || !regime) {
    engine::Log::Error("No track chosen to race the {0} on", SelectedCar->CarCaption());
    return;
  }
  kit::LoadingScreenUI::LoadScene(track->SceneName(), regime->RegimeSceneName());
}

void SelectCarMenuUI::StopMovePanels() {
  StopRoutine(*MovePanelsRoutine);
}

void SelectCarMenuUI::OnSelectParamsPanel() { StopMovePanels(); }
void SelectCarMenuUI::OnSelectColorPanel() { StopMovePanels(); }

void SelectCarMenuUI::Update() {
  BrowseByKeys(HorizontalIsPressed, SubmitIsPressed, SelectButton.Get(), SelectedCar != nullptr, [this](int direction) {
    if (direction > 0) NextCar();
    else PrevCar();
  });
}

}  // namespace ui
