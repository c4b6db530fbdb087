#pragma once
// The model of one race in the race regime: one statistic per car and the standings, kept in
// rating order and re-sorted on the physics step, after the statistics.
//
// Contract:
// - Made for a race host after its cars exist: one CarStatistic per car of AllCars, in start
//   order; the player's car is named by the profile's nickname, the others by GetNameForBot.
//   All are local (computer cars run on this device).
// - CheckRatingOfPlayers (on each physics step) leaves the list as it is while nobody is ahead
//   of the car before it; otherwise it re-sorts stably (level cars keep their order) and raises
//   the host's RatingOfPlayersChanged once. Finished cars rank first, by race time (for a
//   networked copy its owner's, once it arrived), equal times by the owner's actor number
//   online, then in the order they finished here; the others follow by progress
//   (detail/StandingOrder.h).
// - A car whose object is destroyed keeps its statistic and its last known progress.
// - AddMultiplayerCar appends a networked car's statistic, makes it the player's when it is
//   this device's, evaluates the rating at once and raises MultiplayerCarAdded.

#include "platform/engine/Event.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarStatistic.h"

#include <memory>
#include <vector>

namespace race {

class RaceEntity : public kit::BaseRaceEntity {
 public:
  explicit RaceEntity(kit::RaceHost& controller);

  kit::CarStatistic* PlayerStatistics() const { return m_PlayerStatistics; }
  const std::vector<kit::CarStatistic*>& CarsStatistics() const { return m_CarsStatistics; }
  // Where a statistic's car stood last (its progress now, or when its car was last seen).
  float LastKnownProgress(const kit::CarStatistic& statistic) const;

  void AddMultiplayerCar(kit::IMultiplayerCar& car) override;
  void CheckRatingOfPlayers() override;
  std::vector<kit::Standing> Standings() const override;

 private:
  struct Entry {
    std::unique_ptr<kit::CarStatistic> statistic;
    float lastProgress = 0.0f;
    int finishOrder = 0;  // 0 until seen finished
    int tieKey = 0;       // the owner's actor number of a networked car
  };

  kit::CarStatistic& Add(kit::CarController* car, std::string name, bool isLocal, int tieKey = 0);
  Entry* EntryOf(const kit::CarStatistic* statistic);
  const Entry* EntryOf(const kit::CarStatistic* statistic) const;
  void Observe();

  std::vector<Entry> m_Entries;  // in the order they were made
  std::vector<kit::CarStatistic*> m_CarsStatistics;
  kit::CarStatistic* m_PlayerStatistics = nullptr;
  int m_Finished = 0;
  engine::Subscription m_RatingSubscription;
};

}  // namespace race
