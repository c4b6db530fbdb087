#pragma once
// SelectCarMenuUI: the car window. The player steps through the cars of the current game one
// at a time, sees each on the stand with its figures and paint swatches, buys a locked one
// with money and chooses one.
//
// Contract:
// - The car list (Cars) is the multiplayer cars while WorldLoading.IsMultiplayer, else the cars
//   of the loading track's regime; it is read anew at every use.
// - Open clears OnSelectCarAction and sets SubmitIsPressed, moves the menu camera to the stand
//   and shows SelectCarBackground; Close moves it back and hides the backdrop. The stand model
//   stays after the window closes.
// - When enabled: a switch between single-player and online resets CurrentCarIndex to 0; an
//   index at or beyond the list's count becomes 0 too; then the car at the index is shown. An
//   empty list shows nothing, makes stepping and the main button do nothing and logs an error.
// - NextCar / PrevCar wrap round the list. SelectCar replaces the stand model (the car's
//   select-menu template, else its drivable car's template), shows caption, figures, swatches
//   and the main button's state.
// - OnSelect stores the car in WorldLoading.PlayerCar; then runs OnSelectCarAction when set,
//   else clears the online flag and loads the track with its regime through the loading screen.
// - Every frame while this is the current window: one push of "Horizontal" steps one car; a
//   new push of "Submit" presses the main button when interactable (a key still held from the
//   previous window does not: both flags start true). A control left selected in the event
//   system (by a click) is unselected then, so the keys act once.
// - Panel tabs: the figures panel (CarParammsPanel's object) and the paint panel
//   (CarSetColorPanel's object) share one place. OnSelectParamsPanel / OnSelectColorPanel
//   (the tabs' clicks, bound in the scene) stop a running movement and start one in which
//   the chosen panel slides to ShownPanelPos, the other to HiddenPanelPos and the marker
//   SelectedButtonBackground to the chosen tab (ParamsPanelTab or ColorPanelTab), each by
//   linear interpolation with the factor real frame time x MovePanelsSpeed every frame, until
//   the panels' heights and the marker's horizontal position are within half a unit of their
//   targets, where they are set exactly. Positions are anchored positions, so the panels, the
//   two position markers, the tabs and the marker are siblings. The chosen tab is kept while
//   the window is closed; when the window is enabled the panels stand where that tab puts
//   them, without a movement.

#include <functional>
#include <vector>

#include "platform/engine/Fresh.h"
#include "platform/engine/Routine.h"
#include "settings/Asset.h"
#include "ui/WindowWithShopLogic.h"

namespace GameBalance {
class CarPreset;
}

namespace ui {

class CarParamsUI;
class CarSetColorUI;
class CameraInMainMenu;

class SelectCarMenuUI : public WindowWithShopLogic {
 public:
  engine::Ref<engine::Button> SetNextCarButton;
  engine::Ref<engine::Button> SetPrevCarButton;
  engine::Ref<engine::Button> SetNextCameraButton;  // on the window; bound to nothing
  engine::Ref<engine::Text> CarCaptionText;
  engine::Ref<engine::GameObject> CarPosition;
  engine::Ref<CarParamsUI> CarParammsPanel;
  engine::Ref<CarSetColorUI> CarSetColorPanel;
  engine::Ref<engine::GameObject> SelectedButtonBackground;
  engine::Ref<engine::GameObject> ShownPanelPos;
  engine::Ref<engine::GameObject> HiddenPanelPos;
  float MovePanelsSpeed = 5.0f;
  engine::Ref<engine::Button> ParamsPanelTab;
  engine::Ref<engine::Button> ColorPanelTab;
  bool ColorPanelChosen = false;  // the paint tab is the chosen one
  engine::Ref<engine::GameObject> SelectCarBackground;
  engine::Ref<CameraInMainMenu> MenuCamera;
  bool IsMultiplayer = false;
  int CurrentCarIndex = 0;
  GameBalance::CarPreset* SelectedCar = nullptr;
  engine::Ref<engine::GameObject> CarInScene;
  engine::Fresh<engine::RoutineHandle> MovePanelsRoutine;
  bool SubmitIsPressed = true;
  bool HorizontalIsPressed = true;
  std::function<void(GameBalance::CarPreset*)> OnSelectCarAction;

  static std::vector<GameBalance::AssetRef<GameBalance::CarPreset>>* Cars();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Open() override;
  void Close() override;
  void OnSelect() override;

  void setCar();
  void OnSelectParamsPanel();
  void OnSelectColorPanel();

  // For the menu autopilot and tests: the buttons the window presses.
  void NextCar();
  void PrevCar();

 private:
  void SelectCar(GameBalance::CarPreset* newCar);
  void StopMovePanels();
  void StartMovePanels();
  engine::Routine MovePanels();
  // Moves the panels and the marker a fraction k (0..1) of the way to their targets; true once
  // all of them are there.
  bool StepPanels(float k);
};

}  // namespace ui
