#pragma once
// engine::Toggle: an on/off control (a check box).
//
// Contract:
// - A pointer click or Submit while selected flips it (when interactable).
// - SetIsOn changes the value and, when it changed, runs onValueChanged(isOn);
//   SetIsOnWithoutNotify changes it silently (a screen showing stored state).
// - graphic (the check mark) is enabled exactly while the toggle is on.

#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UIEvent.h"

namespace engine {

class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;
  UIEvent<bool> onValueChanged;

  bool isOn() const { return m_IsOn; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnSubmit() override { Flip(); }
  void OnPointerClick() override { Flip(); }
  void Awake() override;

 private:
  void Flip();
  void ShowGraphic();
  bool m_IsOn = false;
};

}  // namespace engine
