/*
 * Builds the pause and result panels' wording as plain strings, keeping no state.
 */
#include "app/PlayTexts.h"

#include "app/RaceOutput.h"

#include <fmt/format.h>

namespace app {

std::string Ordinal(int n) {
  // 111 leaves 11, so "111th"; 101 leaves 1, so "101st".
  const int tens = n % 100, ones = n % 10;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string PauseText() { return "Paused\n\nEnter to go on\nEscape to leave the race"; }

std::string ResultText(const scenes::RaceSnapshot& snap) {
  const scenes::CarStanding* me = nullptr;
  // Without a break, the last car flagged as player sets the title; with none it reads "Race
  // over".
  for (const auto& car : snap.cars)
    if (car.player) me = &car;
  std::string text = me ? fmt::format("Finished {0} of {1}", Ordinal(me->place), snap.cars.size()) : "Race over";
  text += "\n";
  for (const auto& car : snap.cars) {
    const std::string time = car.finished ? Clock(car.totalTime) : std::string("racing");
    const std::string who = car.name.empty() ? car.car : car.name;
    // The trailing mark points out the player's row.
    text += fmt::format("\n{0}. {1} ({2})  {3}{4}", car.place, who, car.car, time, car.player ? "  \u25c0" : "");
  }
  return text + "\n\nEnter or Escape to leave";
}

}  // namespace app
