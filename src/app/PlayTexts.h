#pragma once
// What `countersteer play` shows through the race's heads-up display (scenes/RaceHud.h): the
// texts of its pause and result panels.

#include "scenes/RaceSession.h"

#include <string>

namespace app {

std::string PauseText();
std::string ResultText(const scenes::RaceSnapshot& snap);

// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
std::string Ordinal(int n);

}  // namespace app
