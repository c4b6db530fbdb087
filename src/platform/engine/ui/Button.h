#pragma once
// engine::Button: a control that does something when clicked or submitted.
//
// Contract:
// - A pointer click or Submit while selected presses the button: when it is interactable,
//   onClick's listeners run (UIEvent.h: replaceable, run over the list as it stood).
// - Press() does the same from code (a screen pressing its own button on a key).
// - Apply(ButtonState) gives the button that look: its colour block, and the caption as the
//   text of the first Text on or below the button.

#include "platform/engine/ui/ButtonState.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UIEvent.h"

namespace engine {

class Text;

class Button : public Selectable {
 public:
  UIEvent<> onClick;

  void Press();
  void Apply(const ButtonState& look);
  // The first Text on or below the button (its caption), or nullptr.
  Text* caption() const;

  void OnSubmit() override { Press(); }
  void OnPointerClick() override { Press(); }
};

}  // namespace engine
