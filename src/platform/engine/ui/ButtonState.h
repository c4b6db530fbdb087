#pragma once
// engine::ButtonState: one look of a button, its caption and its colour block, so a screen can
// switch a button between looks in one assignment (a shop window's "Buy" and "Select", say).

#include <string>

#include "platform/engine/ui/ColorBlock.h"

namespace engine {

struct ButtonState {
  std::string ButtonStr;
  engine::ColorBlock ColorBlock;

  friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

}  // namespace engine
