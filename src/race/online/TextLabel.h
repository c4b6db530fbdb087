#pragma once
// A headless text label: the text a front end would draw, with its colour. The online race
// writes its end-of-game countdown into the first one under the countdown panel.

#include "common/Graphic.h"
#include "platform/engine/Component.h"

#include <string>

namespace race {

class TextLabel : public engine::Component, public Graphic {
 public:
  std::string text;
};

}  // namespace race
