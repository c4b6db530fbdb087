#pragma once
// What `countersteer play` shows over the race: the loading screen with its progress, the
// countdown, a readout of speed, lap and position, the pause panel and the result. Read from
// the race's own state (the loading screen, the countdown display, the player's car, the
// standings) in the session's context; the window only draws it.

#include "platform/window/Overlay.h"
#include "scenes/RaceSession.h"

namespace app {

enum class PlayPhase { Racing, Paused, Result };

window::Overlay BuildPlayOverlay(scenes::RaceSession& session, const scenes::RaceSnapshot& snap, PlayPhase phase);

// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
std::string Ordinal(int n);

}  // namespace app
