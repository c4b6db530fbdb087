#pragma once
// Key presses given on play's command line, "KEY@SECONDS" ("Return@2.5", "DownArrow@3"): each
// key goes down once the game has run that many seconds and comes up kHoldSeconds later, fed
// into the World's input as the window's keyboard feeds it. For scripted runs under a virtual
// display (tests, screenshots of a window the keys open) and bug reports.
//
// Contract:
// - Add parses one press; a missing '@', an unknown key name (KeyCode's names: Return, Escape,
//   Space, LeftArrow, A, F1 ...) or a time that is not a number of seconds of 0 or more is
//   refused with an error text that names the fault, and nothing is added.
// - Feed(input, seconds), once a frame before it is stepped, with the game seconds run so far:
//   presses whose time has come go down, those held kHoldSeconds come up. Presses of one key
//   at overlapping times hold it from the first down to the last up.

#include <string>
#include <vector>

#include "platform/engine/KeyCode.h"

namespace engine {
class InputState;
}

namespace app {

class ScriptedKeys {
 public:
  static constexpr double kHoldSeconds = 0.1;

  bool Add(const std::string& press, std::string& error);
  void Feed(engine::InputState& input, double gameSeconds);
  bool Empty() const { return m_Presses.empty(); }

 private:
  struct Press {
    engine::KeyCode key = engine::KeyCode::None;
    double at = 0.0;
    bool down = false;
    bool up = false;
  };
  std::vector<Press> m_Presses;
};

}  // namespace app
