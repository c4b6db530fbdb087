/*
 * Turns a finished race into prize money and profile records. Apply finds the player's car in the
 * snapshot, works out the money from PlaceMoney and any drift points, then writes everything in
 * one batch. Any finishing place marks the track completed.
 */
#include "scenes/RaceRewards.h"

#include "platform/engine/Prefs.h"
#include "platform/kit/data/PlayerProfile.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/CarPreset.h"
#include "settings/DriftRegimeSettings.h"
#include "settings/TrackPreset.h"

#include <algorithm>
#include <cmath>

namespace scenes {

int RaceRewards::PlaceMoney(float moneyForFirstPlace, int place) {
  // Written as a negated comparison so that NaN is refused along with zero and negative prizes.
  if (!(moneyForFirstPlace > 0.0f) || place < 1) return 0;
  const double share = place == 1 ? 1.0 : place == 2 ? 0.5 : place == 3 ? 0.25 : 0.1;
  // A prize of 1001 for second place gives 500.5, floored to 500. The cap keeps the cast within
  // int.
  return static_cast<int>(std::min(2.0e9, std::floor(static_cast<double>(moneyForFirstPlace) * share)));
}

int RaceRewards::Apply(const RaceSnapshot& snapshot) {
  const GameBalance::TrackPreset* track = kit::WorldLoading::LoadingTrack();
  const auto player = std::find_if(snapshot.cars.begin(), snapshot.cars.end(), [](const CarStanding& c) { return c.player; });
  if (!track || player == snapshot.cars.end() || !player->finished) return 0;
  long long money = PlaceMoney(track->MoneyForFirstPlace(), player->place);
  const auto* drift = dynamic_cast<const GameBalance::DriftRegimeSettings*>(kit::WorldLoading::RegimeSettings());
  if (drift && player->driftPoints > 0.0f)
    money += static_cast<long long>(std::floor(static_cast<double>(player->driftPoints) * static_cast<double>(drift->MoneyForDriftMultiplier())));
  // Comparing balances reports what was really added, even if the balance hit its limit.
  const int before = kit::PlayerProfile::Money();
  engine::Prefs::Current().Batch([&] {
    kit::PlayerProfile::AddMoney(money);
    kit::PlayerProfile::SetCompleted(track->name());
    kit::PlayerProfile::SubmitRaceTime(track->name(), player->totalTime);
    // A best lap of 0 means no lap was completed and must not become a record.
    if (player->bestLap > 0.0f) kit::PlayerProfile::SubmitLapTime(track->name(), player->bestLap);
    kit::PlayerProfile::SetTimeInRace(kit::PlayerProfile::TimeInRace() + player->totalTime);
    kit::PlayerProfile::SetTotalDistance(kit::PlayerProfile::TotalDistance() + player->progress);
    if (drift) {
      const int score = static_cast<int>(std::min(2.0e9, static_cast<double>(player->driftPoints)));
      kit::PlayerProfile::SetTotalScore(kit::PlayerProfile::SaturatedMoney(kit::PlayerProfile::TotalScore(), score));
      // Strictly greater, so an equal score keeps the earlier car's caption.
      if (score > kit::PlayerProfile::BestScore()) {
        kit::PlayerProfile::SetBestScore(score);
        if (const GameBalance::CarPreset* car = kit::WorldLoading::PlayerCar()) kit::PlayerProfile::SetBestScoreCar(car->CarCaption());
      }
    }
    return true;
  });
  return kit::PlayerProfile::Money() - before;
}

}  // namespace scenes
