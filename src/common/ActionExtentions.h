#pragma once
// SafeInvoke runs an optional callback: when it is set it is called, otherwise nothing happens.
//
// The callback is copied before the call, so a handler that clears or replaces the very field
// it was stored in (a window resetting its own close action) finishes safely.

#include <functional>
#include <utility>

namespace ActionExtentions {

template <class... Params, class... Args>
void SafeInvoke(const std::function<void(Params...)>& action, Args&&... args) {
  if (!action) return;
  std::function<void(Params...)> keep = action;
  keep(std::forward<Args>(args)...);
}

}  // namespace ActionExtentions
