#pragma once
// ControlUI: one on-screen control panel (arrows, steering wheel, tilt). The kit's panels
// derive from it and supply the kit's IUserControl members.
//
// Contract:
// - At creation it listens to GameOptions.OnControlChanged (until destroyed) and applies
//   GameOptions.CurrentControl.
// - OnControlChanged(type): the panel's object is shown exactly when type is ShowControlType;
//   then the panel becomes the player car's UserControl.CurrentUIControl (the race's player car
//   read then; none: nothing handed over).
// - When enabled with ShowOnlyOnMobile set, the object is shown only on a phone or tablet
//   (hidden on a computer even when its type is chosen).

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/kit/IUserControl.h"
#include "platform/kit/data/GameOptions.h"

namespace kit {
class CarController;
}

namespace ui {

class ControlUI : public engine::Component, public kit::IUserControl {
 public:
  ControlUI() = default;
  ControlUI(const ControlUI&) = default;

  kit::ControlType ShowControlType = kit::ControlType::Arrows;
  bool ShowOnlyOnMobile = true;

  static kit::CarController* ControlledCar();

  void Awake() override;
  void OnEnable() override;

  virtual void OnControlChanged(kit::ControlType type);

  // A plain panel feeds nothing; the kit's panels override these.
  bool ControlInUse() const override { return false; }
  float GetHorizontalAxis() const override { return 0.0f; }
  float GetVerticalAxis() const override { return 0.0f; }

 private:
  engine::Fresh<engine::Subscription> m_ControlChanged;
};

}  // namespace ui
