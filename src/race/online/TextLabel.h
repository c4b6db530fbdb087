#pragma once
// A headless text label: the text a front end would draw, with its colour. The online race
// writes its end-of-game countdown into the first one under the countdown panel.

#include "platform/engine/ui/Graphic.h"

#include <string>

namespace race {

class TextLabel : public engine::Graphic {
 public:
  std::string text;
};

}  // namespace race
