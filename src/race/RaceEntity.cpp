/*
 * Keeps one statistic per car and sorts them into the rating on each physics step, and at once
 * when a networked car joins. Observe first notes progress and new finishers, then
 * CheckRatingOfPlayers sorts by those notes. Two lists share the statistics: m_Entries owns them
 * in order of creation, while m_CarsStatistics points to them in rating order.
 */
#include "race/RaceEntity.h"

#include "platform/kit/CarController.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/data/PlayerProfile.h"
#include "race/detail/StandingOrder.h"

namespace race {

RaceEntity::RaceEntity(kit::RaceHost& controller) : kit::BaseRaceEntity(controller) {
  kit::CarController* player = PlayerCar();
  for (kit::CarController* car : AllCars()) {
    if (car == player)
      m_PlayerStatistics = &Add(car, kit::PlayerProfile::NickName(), true);
    else
      Add(car, GetNameForBot(), true);
  }
  m_RatingSubscription = Controller.FixedUpdateAction().Subscribe([this] { CheckRatingOfPlayers(); });
}

kit::CarStatistic& RaceEntity::Add(kit::CarController* car, std::string name, bool isLocal, int tieKey) {
  Entry entry;
  entry.tieKey = tieKey;
  entry.statistic = std::make_unique<kit::CarStatistic>(car, std::move(name), car ? car->m_carimage : kit::CarStatistic::CarImage{},
                                                        isLocal);
  entry.lastProgress = entry.statistic->ProgressDistance();
  // The reference is to the statistic itself, which stays in place when its unique_ptr moves. The
  // pointers in m_CarsStatistics therefore survive growth of m_Entries, whereas an Entry pointer
  // may not outlive the next Add.
  kit::CarStatistic& statistic = *entry.statistic;
  m_Entries.push_back(std::move(entry));
  m_CarsStatistics.push_back(&statistic);
  return statistic;
}

RaceEntity::Entry* RaceEntity::EntryOf(const kit::CarStatistic* statistic) {
  for (Entry& e : m_Entries)
    if (e.statistic.get() == statistic) return &e;
  return nullptr;
}

const RaceEntity::Entry* RaceEntity::EntryOf(const kit::CarStatistic* statistic) const {
  for (const Entry& e : m_Entries)
    if (e.statistic.get() == statistic) return &e;
  return nullptr;
}

float RaceEntity::LastKnownProgress(const kit::CarStatistic& statistic) const {
  const Entry* e = EntryOf(&statistic);
  return e ? e->lastProgress : 0.0f;
}

void RaceEntity::AddMultiplayerCar(kit::IMultiplayerCar& car) {
  kit::BaseRaceEntity::AddMultiplayerCar(car);
  kit::CarStatistic& statistic = Add(car.Car(), car.NickName(), car.IsMine(), car.OwnerActor());
  if (car.IsMine()) m_PlayerStatistics = &statistic;
  // The rating is settled before the event is raised, so its listeners find the new car already in
  // its place.
  CheckRatingOfPlayers();
  MultiplayerCarAdded.Raise();
}

// Notes each live car's progress and each new finisher, in the current rating order, so that
// cars finishing on the same step keep their order.
void RaceEntity::Observe() {
  for (kit::CarStatistic* statistic : m_CarsStatistics) {
    // Never null here, because Add enters each statistic in both lists.
    Entry* e = EntryOf(statistic);
    if (statistic->Car()) e->lastProgress = statistic->ProgressDistance();
    // Numbers start at 1, so 0 can mean not finished, and a number once given is not changed.
    if (e->finishOrder == 0 && statistic->IsFinished()) e->finishOrder = ++m_Finished;
  }
}

std::vector<kit::Standing> RaceEntity::Standings() const {
  std::vector<kit::Standing> standings;
  for (kit::CarStatistic* statistic : m_CarsStatistics) standings.push_back({statistic, nullptr});
  return standings;
}

void RaceEntity::CheckRatingOfPlayers() {
  Observe();
  const bool changed = detail::SortStandings(m_CarsStatistics, [this](const kit::CarStatistic* s) {
    const Entry* e = EntryOf(s);
    return detail::StandingKey{e->finishOrder > 0, e->finishOrder, e->lastProgress, s->TotalRaceTime(), e->tieKey};
  });
  // The host is told only when the order really changed, not on each physics step.
  if (changed) Controller.RaiseRatingOfPlayersChanged();
}

}  // namespace race
