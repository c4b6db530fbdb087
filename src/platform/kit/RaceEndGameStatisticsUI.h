#pragma once
// The end-of-game screen of the race regime: places, names, race times, best laps and the money
// won, one IRaceRatingRow per car in the final rating; it names the winner's car for the
// winner camera.
//
// Contract (and EndGameStatisticsUI.h):
// - Each fill calls row i's UpdateData(name, i + 1, car object) and SetResult(race time, best
//   lap, money): the time is the car's race time once it has finished ("racing" before), the
//   money is shown in the player's row only. Each fill sets Thecarr() to the car of the first
//   entry.
// - The player earns TrackPreset.MoneyForFirstPlace / place (rounded to the nearest integer)
//   for a finished race, nothing unfinished or without a track being loaded.
// - Thecarr() is a weak handle kept per game: empty until a results screen has filled its
//   rows, and empty again once that car is gone.

#include "platform/kit/EndGameStatisticsUI.h"

namespace kit {

class CarController;

class RaceEndGameStatisticsUI : public EndGameStatisticsUI {
 public:
  RaceEndGameStatisticsUI() = default;
  RaceEndGameStatisticsUI(const RaceEndGameStatisticsUI&) = default;

  static CarController* Thecarr();
  static void SetThecarr(CarController* car);

  // What place `place` (from 1) of a finished race pays on the loaded track.
  static int PrizeFor(int place);

 protected:
  void Fill(BaseRaceEntity& entity) override;
  int EarnedMoney(BaseRaceEntity& entity) const override;
  std::string Title(BaseRaceEntity& entity) const override;
};

}  // namespace kit
