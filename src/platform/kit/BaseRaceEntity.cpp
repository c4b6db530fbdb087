#include "platform/kit/BaseRaceEntity.h"

#include "common/Random.h"
#include "settings/B.h"
#include "settings/GameSettings.h"

namespace kit {

std::string BaseRaceEntity::GetNameForBot() {
  static const std::vector<std::string> kNone;
  const auto* game = GameBalance::B::GameSettings();
  return BotNames.Take(game ? game->BotNames() : kNone, common::Random::Current());
}

}  // namespace kit
