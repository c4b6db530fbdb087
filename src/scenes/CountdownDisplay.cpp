/*
 * Start launches a routine that shows From down to 0, one second each: 3 gives four seconds before
 * removal.
 */
#include "scenes/CountdownDisplay.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace scenes {

void CountdownDisplay::Start() { StartRoutine(Count()); }

engine::Routine CountdownDisplay::Count() {
  for (int n = From; n >= 0; --n) {
    Text = std::to_string(n);
    co_await engine::WaitForSeconds(1.0f);
  }
  engine::Destroy(gameObject());
}

}  // namespace scenes
