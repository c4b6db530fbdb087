#pragma once
// The race entity of the drift regime: one drift statistic per car, rated by total score.
//
// Contract:
// - Made for a host: one CarStatisticsDriftRegime per car of AllCars, in start order; the
//   player's car is named WorldLoading.PlayerName, the others GetNameForBot; all are local.
//   CheckRatingOfPlayers hangs on every statistic's TotalScoreChanged.
// - CheckRatingOfPlayers re-sorts DriftStatistics by total score, highest first, only when an
//   entry has a strictly higher score than the one before it (a stable sort: ties keep their
//   order), and raises the host's RatingOfPlayersChanged every time it runs.
// - AddMultiplayerCar makes a statistic with the networked car's car, nickname and IsMine,
//   appends it, makes it the player's statistic when IsMine, hangs the rating on it and raises
//   MultiplayerCarAdded; it does not re-sort at once.
// - Each car also has a CarStatistic (same name and local flag) for its laps and times; the
//   standings pair the two, in DriftStatistics' order.
// - Statistics are only added, never removed; the pointers in DriftStatistics stay valid for
//   the entity's life.

#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/CarStatisticsDriftRegime.h"

#include <memory>
#include <vector>

namespace kit {

class DriftRaceEntity : public BaseRaceEntity {
 public:
  explicit DriftRaceEntity(RaceHost& controller);

  const std::vector<CarStatisticsDriftRegime*>& DriftStatistics() const { return m_DriftStatistics; }
  CarStatisticsDriftRegime* PlayerDriftStatistics() const { return m_PlayerDriftStatistics; }

  void AddMultiplayerCar(IMultiplayerCar& car) override;
  void CheckRatingOfPlayers() override;

  GameBalance::RegimeKind Kind() const override { return GameBalance::RegimeKind::Drift; }
  std::vector<Standing> Standings() const override;

 private:
  struct Owned {
    std::unique_ptr<CarStatisticsDriftRegime> drift;
    std::unique_ptr<CarStatistic> laps;
  };
  CarStatisticsDriftRegime& Add(CarController* car, std::string name, bool isLocal);

  std::vector<Owned> m_Owned;
  std::vector<engine::Subscription> m_Subscriptions;
  std::vector<CarStatisticsDriftRegime*> m_DriftStatistics;
  CarStatisticsDriftRegime* m_PlayerDriftStatistics = nullptr;
};

}  // namespace kit
