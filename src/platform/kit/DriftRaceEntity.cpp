/*
 * Rates the cars of a drift race by score. Add builds a lap statistic and a drift statistic for
 * each car and subscribes to the drift total; each change of a total re-sorts the rating and
 * notifies the host. The sorted list holds plain pointers, while a separate list owns the
 * statistics and keeps the order in which they were added.
 */
#include "platform/kit/DriftRaceEntity.h"

#include "platform/kit/CarController.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/kit/detail/Rating.h"

namespace kit {

DriftRaceEntity::DriftRaceEntity(RaceHost& controller) : BaseRaceEntity(controller) {
  CarController* player = PlayerCar();
  for (CarController* car : AllCars()) {
    if (car == player)
      m_PlayerDriftStatistics = &Add(car, WorldLoading::PlayerName(), true);
    else
      Add(car, GetNameForBot(), true);
  }
}

CarStatisticsDriftRegime& DriftRaceEntity::Add(CarController* car, std::string name, bool isLocal) {
  Owned owned;
  // The name is copied here and moved only on the next line; swapping the two would leave the lap
  // statistic with a moved-from name.
  owned.laps = std::make_unique<CarStatistic>(car, name, car ? car->m_carimage : CarStatistic::CarImage{}, isLocal);
  owned.drift = std::make_unique<CarStatisticsDriftRegime>(car, std::move(name), isLocal);
  m_Owned.push_back(std::move(owned));
  // The reference is to the heap object, so it survives when the owning vector grows and moves its
  // entries.
  CarStatisticsDriftRegime& statistic = *m_Owned.back().drift;
  m_DriftStatistics.push_back(&statistic);
  m_Subscriptions.push_back(statistic.TotalScoreChanged.Subscribe([this](float) { CheckRatingOfPlayers(); }));
  return statistic;
}

void DriftRaceEntity::AddMultiplayerCar(IMultiplayerCar& car) {
  BaseRaceEntity::AddMultiplayerCar(car);
  CarStatisticsDriftRegime& statistic = Add(car.Car(), car.NickName(), car.IsMine());
  if (car.IsMine()) m_PlayerDriftStatistics = &statistic;
  MultiplayerCarAdded.Raise();
}

std::vector<Standing> DriftRaceEntity::Standings() const {
  std::vector<Standing> standings;
  // The outer loop follows the rated order, so the standings do too; looping over the owners first
  // would give the order of adding.
  for (CarStatisticsDriftRegime* drift : m_DriftStatistics)
    for (const Owned& owned : m_Owned)
      if (owned.drift.get() == drift) standings.push_back({owned.laps.get(), drift});
  return standings;
}

void DriftRaceEntity::CheckRatingOfPlayers() {
  detail::SortIfOvertaken(m_DriftStatistics, [](const CarStatisticsDriftRegime* s) { return s->TotalScore(); });
  Controller.RaiseRatingOfPlayersChanged();
}

}  // namespace kit
