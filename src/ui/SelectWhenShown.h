#pragma once
// SelectWhenShown: gives a window's first control the keyboard selection once the window can
// be used, so Enter and the arrows act on the window as soon as it shows.
//
// A window switched on is still fading in (not interactable) for a moment, so selecting its
// first control at once is refused; this component waits for it instead. It sits on the
// window's object and points at the control (Target).
//
// Contract:
// - Each time its object is switched on, it arms. While armed, every frame: when the event
//   system has nothing selected and Target is interactable, it selects Target and disarms.
// - A control of this window selected meanwhile by anyone else (a click, the arrows, the
//   window's own code) is kept: it disarms without selecting. A control selected elsewhere
//   (in the window going away) only makes it wait.
// - Without an event system or a Target it does nothing.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Selectable.h"

namespace ui {

class SelectWhenShown : public engine::Component {
 public:
  engine::Ref<engine::Selectable> Target;

  void OnEnable() override { m_Armed = true; }
  void Update() override;

 private:
  bool m_Armed = false;
};

}  // namespace ui
