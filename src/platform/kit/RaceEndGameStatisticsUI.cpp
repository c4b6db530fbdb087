/*
 * Fills the race results screen from the entity's standings and works out what the player earned.
 * Fill, EarnedMoney and Title each walk the standings and skip entries without lap statistics, so
 * the places they derive agree. Fill also stores the first car in a slot of the game context,
 * where the static accessors find it again.
 */
#include "platform/kit/RaceEndGameStatisticsUI.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/RatingRows.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <cmath>

namespace kit {
namespace {

// The winner's car, kept per game.
struct WinnerSlot {
  engine::Ref<CarController> car;
};

// The player's place (from 1) and statistic, or 0 and nullptr.
int PlayerPlace(const BaseRaceEntity& entity, const CarStatistic** statistic = nullptr) {
  // Only entries with lap statistics take a place: if the second of three has none, a player
  // listed third is place 2.
  int place = 0;
  const CarController* player = entity.PlayerCar();
  for (const Standing& line : entity.Standings()) {
    if (!line.laps) continue;
    ++place;
    if (player && line.laps->Car() == player) {
      if (statistic) *statistic = line.laps;
      return place;
    }
  }
  return 0;
}

}  // namespace

CarController* RaceEndGameStatisticsUI::Thecarr() {
  engine::GameContext* context = engine::GameContext::Current();
  // Find does not create the slot, so reading before any results screen has filled gives nullptr;
  // the setter uses Get, which makes it on demand.
  const WinnerSlot* slot = context ? context->Find<WinnerSlot>() : nullptr;
  return slot ? slot->car.Get() : nullptr;
}

void RaceEndGameStatisticsUI::SetThecarr(CarController* car) {
  if (engine::GameContext* context = engine::GameContext::Current())
    context->Get<WinnerSlot>().car = car ? engine::Ref<CarController>(car) : engine::Ref<CarController>();
}

int RaceEndGameStatisticsUI::PrizeFor(int place) {
  const GameBalance::TrackPreset* track = WorldLoading::LoadingTrack();
  if (!track || place < 1) return 0;
  // With 1000 for first place, place 3 gets 333.33, rounded to 333. The division is done in
  // double, so no fraction is lost before rounding.
  const double prize = std::nearbyint(static_cast<double>(track->MoneyForFirstPlace()) / place);
  // The bounds keep the cast inside int's range; an amount of a billion or more pays 0, as a
  // negative one does.
  return prize > 0.0 && prize < 1e9 ? static_cast<int>(prize) : 0;
}

void RaceEndGameStatisticsUI::Fill(BaseRaceEntity& entity) {
  const CarController* player = entity.PlayerCar();
  std::size_t index = 0;
  CarController* first = nullptr;
  for (const Standing& line : entity.Standings()) {
    if (!line.laps) continue;
    const CarStatistic& s = *line.laps;
    const int place = static_cast<int>(index) + 1;
    if (index == 0) first = s.Car();
    // The index moves on even when the row is missing or has no data component, so later cars keep
    // their right place.
    engine::GameObject* row = Row(index++);
    auto* data = row ? row->GetComponent<IRaceRatingRow>() : nullptr;
    if (!data) continue;
    data->UpdateData(s.PlayerName(), place, s.Car() ? &s.Car()->gameObject() : nullptr);
    const bool mine = player && s.Car() == player;
    data->SetIsPlayer(mine);
    // The player's row shows what the screen paid when the game pays its own prize.
    const int prize = mine && s.IsFinished() ? (PayPrize ? PaidMoney() : PrizeFor(place)) : 0;
    data->SetResult(s.IsFinished() ? RaceClock(s.TotalRaceTime()) : std::string("racing"), RaceClock(s.BestLapTime()),
                    prize > 0 ? fmt::format("+{0}", prize) : std::string());
  }
  // With no usable entry this stores an empty handle, which clears the winner of an earlier
  // screen.
  SetThecarr(first);
}

int RaceEndGameStatisticsUI::EarnedMoney(BaseRaceEntity& entity) const {
  const CarStatistic* mine = nullptr;
  const int place = PlayerPlace(entity, &mine);
  // The statistic stays null when the player is not in the standings, so place 0 never reaches
  // PrizeFor.
  return mine && mine->IsFinished() ? PrizeFor(place) : 0;
}

std::string RaceEndGameStatisticsUI::Title(BaseRaceEntity& entity) const {
  const int place = PlayerPlace(entity);
  if (place == 0) return "Race over";
  int cars = 0;
  for (const Standing& line : entity.Standings()) cars += line.laps ? 1 : 0;
  return fmt::format("Finished {0} of {1}", Ordinal(place), cars);
}

}  // namespace kit
