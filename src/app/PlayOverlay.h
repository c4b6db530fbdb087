#pragma once
// What `countersteer play` adds to the race's own heads-up display (scenes/RaceHud.h): the
// loading screen drawn over everything while the kit's loading screen is up (until that screen
// is a window of its own), and the texts of the pause and result panels it shows through the
// HUD's message panel.

#include "platform/window/Overlay.h"
#include "scenes/RaceSession.h"

#include <string>

namespace app {

// The loading screen while it is up (an empty overlay otherwise).
window::Overlay LoadingOverlay(scenes::RaceSession& session);

std::string PauseText();
std::string ResultText(const scenes::RaceSnapshot& snap);

// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
std::string Ordinal(int n);

}  // namespace app
