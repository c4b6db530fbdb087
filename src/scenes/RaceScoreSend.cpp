/*
 * Turns a finished drift race's snapshot into one whole-number leaderboard score, or declines
 * without touching the back-end.
 */
#include "scenes/RaceScoreSend.h"

#include "platform/engine/Log.h"
#include "platform/kit/data/WorldLoading.h"
#include "services/BackendPlayerData.h"
#include "services/BackendRanking.h"
#include "settings/DriftRegimeSettings.h"

#include <algorithm>
#include <cmath>

namespace scenes {

bool RaceScoreSend::Send(const RaceSnapshot& snapshot) {
  const auto player = std::find_if(snapshot.cars.begin(), snapshot.cars.end(), [](const CarStanding& c) { return c.player; });
  if (player == snapshot.cars.end() || !player->finished) return false;
  if (!dynamic_cast<const GameBalance::DriftRegimeSettings*>(kit::WorldLoading::RegimeSettings())) return false;
  // Negated so that NaN is turned away too; anything under 1 would floor to 0.
  if (!(player->driftPoints >= 1.0f)) return false;
  if (!BackendPlayerData::IsAlreadyLogin()) return false;
  // The cap lies under the int maximum of 2147483647, so the cast cannot overflow; 1234.9 goes out
  // as 1234.
  const int score = static_cast<int>(std::min(2.0e9, std::floor(static_cast<double>(player->driftPoints))));
  BackendRanking::SendPlayScore(kDriftStatistic, score, nullptr, [](const backend::Error& error) {
    engine::Log::Warning("The race's score did not reach the back-end: {0}", error.Report());
  });
  return true;
}

}  // namespace scenes
