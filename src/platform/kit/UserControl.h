#pragma once
// The player's input for a car: the engine's "Horizontal" and "Vertical" axes and a hand-brake
// button, or the on-screen control panel in use (CurrentUIControl) while the player touches it.
//
// Contract:
// - While enabled on an active object it is the input source of the CarController on its
//   object (the car reads it every physics step); disabled, it leaves the car to other
//   drivers (an AI calling UpdateControls).
// - Horizontal/Vertical come from the panel while it reports ControlInUse, else from the axes;
//   Brake from the panel's hand brake or the HandBrakeButton.

#include "platform/engine/Component.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/kit/ICarControl.h"
#include "platform/kit/IUserControl.h"

#include <string>

namespace kit {

class CarController;

class UserControl final : public engine::Component, public ICarControl {
 public:
  std::string HorizontalAxis = "Horizontal";
  std::string VerticalAxis = "Vertical";
  std::string HandBrakeButton = "Jump";
  engine::Ref<IUserControl> CurrentUIControl;  // the on-screen panel that feeds the car

  UserControl();
  UserControl(const UserControl&);  // the compiler's, defined where CarController is complete

  void OnEnable() override;
  void OnDisable() override;

  float Horizontal() const override;
  float Vertical() const override;
  bool Brake() const override;

  CarController* Car() const { return m_Car->Get(); }

 private:
  const IUserControl* PanelInUse() const;
  engine::Fresh<engine::Ref<CarController>> m_Car;  // found when enabled
};

}  // namespace kit
