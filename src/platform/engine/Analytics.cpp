/*
 * Fetches the analytics switches from the current game context on each call.
 */
#include "platform/engine/Analytics.h"

#include "platform/engine/GameContext.h"

namespace engine {

AnalyticsState& Analytics::Current() { return Context().Get<AnalyticsState>(); }

}  // namespace engine
