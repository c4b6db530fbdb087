#pragma once
// ButtonState: the look of a shop window's main button in one state: its caption and its
// colour set.

#include "common/Color.h"

#include <string>

// The colour set of a user-interface button: its tint in each state, and how fast it fades
// between them.
struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

struct ButtonState {
  std::string ButtonStr;
  ::ColorBlock ColorBlock;
};
