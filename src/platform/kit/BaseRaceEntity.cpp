/*
 * Gives bots their names and finds one car's line in the standings the derived entity returns.
 */
#include "platform/kit/BaseRaceEntity.h"

#include "common/Random.h"
#include "platform/kit/CarStatistic.h"
#include "settings/B.h"
#include "settings/GameSettings.h"

namespace kit {

std::string BaseRaceEntity::GetNameForBot() {
  static const std::vector<std::string> kNone;
  const auto* game = GameBalance::B::GameSettings();
  return BotNames.Take(game ? game->BotNames() : kNone, common::Random::Current());
}

Standing BaseRaceEntity::StandingOf(const CarController* car) const {
  if (!car) return {};
  // Standings() returns a new vector that lives for the loop, so the line is handed out as a copy.
  for (const Standing& standing : Standings())
    if (standing.laps && standing.laps->Car() == car) return standing;
  return {};
}

}  // namespace kit
