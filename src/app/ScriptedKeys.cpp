/*
 * Turns KEY@SECONDS texts into stored presses and replays them into the input state. Add must have
 * stored a press before Feed can act on it; Feed then moves each press from waiting to down to up,
 * once only.
 */
#include "app/ScriptedKeys.h"

#include "platform/engine/Input.h"
#include "platform/engine/KeyNames.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace app {

bool ScriptedKeys::Add(const std::string& press, std::string& error) {
  const std::size_t at = press.rfind('@');
  if (at == std::string::npos) {
    error = fmt::format("--press \"{0}\": give KEY@SECONDS, e.g. Return@2.5", press);
    return false;
  }
  const std::string name = press.substr(0, at), when = press.substr(at + 1);
  const auto key = engine::KeyCodeFromName(name);
  if (!key || *key == engine::KeyCode::None) {
    error = fmt::format("--press \"{0}\": no key is called \"{1}\" (Return, Escape, Space, LeftArrow, A, F1 ...)", press, name);
    return false;
  }
  char* end = nullptr;
  const double seconds = when.empty() ? -1.0 : std::strtod(when.c_str(), &end);
  // The number must use up the whole text, so "2.5x" is refused; isfinite also refuses "inf" and
  // "nan", which strtod accepts.
  if (when.empty() || end != when.c_str() + when.size() || !std::isfinite(seconds) || seconds < 0.0) {
    error = fmt::format("--press \"{0}\": \"{1}\" is not a number of seconds of 0 or more", press, when);
    return false;
  }
  m_Presses.push_back(Press{*key, seconds});
  return true;
}

void ScriptedKeys::Feed(engine::InputState& input, double gameSeconds) {
  // The microsecond absorbs rounding in summed frame times: 2.4999999 still triggers a press at
  // 2.5.
  const double now = gameSeconds + 1e-6;
  for (Press& p : m_Presses) {
    if (!p.down && now >= p.at) {
      p.down = true;
      input.SetKey(p.key, true);
    }
    if (p.down && !p.up && now >= p.at + kHoldSeconds) {
      p.up = true;
      // Another press of the same key still held keeps it down.
      bool held = false;
      for (const Press& q : m_Presses) held = held || (&q != &p && q.key == p.key && q.down && !q.up);
      if (!held) input.SetKey(p.key, false);
    }
  }
}

}  // namespace app
