#pragma once
// engine::ColorBlock: the tints of a control in each of its states (normal, highlighted when the
// pointer is over it, pressed, selected by the event system, disabled). A front end multiplies
// the control's target graphic colour by the tint of its current state times colorMultiplier,
// fading over fadeDuration seconds of real time.

#include "platform/engine/Color.h"

namespace engine {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

}  // namespace engine
