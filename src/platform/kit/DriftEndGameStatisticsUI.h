#pragma once
// The end-of-game screen of the drift regime: one IDriftRatingRow per car in the final rating,
// with its total drift score; the player earns its drift statistic's Money().
//
// Contract (and EndGameStatisticsUI.h): each fill calls row i's UpdateData("{place}:{name}",
// score) with the score as RoundScore gives it, and names the first entry's car as the winner
// (RaceEndGameStatisticsUI::Thecarr) for the winner camera.

#include "platform/kit/EndGameStatisticsUI.h"

namespace kit {

class DriftEndGameStatisticsUI : public EndGameStatisticsUI {
 public:
  DriftEndGameStatisticsUI() = default;
  DriftEndGameStatisticsUI(const DriftEndGameStatisticsUI&) = default;

 protected:
  void Fill(BaseRaceEntity& entity) override;
  int EarnedMoney(BaseRaceEntity& entity) const override;
  std::string Title(BaseRaceEntity& entity) const override;
};

}  // namespace kit
