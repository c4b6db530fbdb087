#pragma once
// The race's countdown display (scene content): the shown copy counts the whole seconds of the
// countdown down to "0" on the game clock, holds "0" for a second, then removes itself.
// Headless it holds its text; a front end draws it.

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <string>

namespace scenes {

class CountdownDisplay : public engine::Component {
 public:
  CountdownDisplay() = default;
  CountdownDisplay(const CountdownDisplay&) = default;

  int From = 3;  // the countdown's length in whole seconds
  std::string Text;

  void Start() override;

 private:
  engine::Routine Count();
};

}  // namespace scenes
