#pragma once
// What a finished single-player race leaves in the player's profile: the prize money (the
// track's m_MoneyForFirstPlace for a win, a half for second, a quarter for third, a tenth
// below; in the drift regime the drift points times the regime's m_MoneyForDriftMultiplier,
// added to the place money), the completed marker of the track (which unlocks what waits for
// it), the best race and lap times, and the drift totals. Money is added saturating, and the
// money and the markers are written in one stored transaction.
//
// Contract: Apply works on the current game context, with the race's loading parameters
// still set; a snapshot without a finished player car changes nothing and answers 0. It
// answers the money won.

#include "scenes/RaceReport.h"

namespace scenes {

struct RaceRewards {
  static int PlaceMoney(float moneyForFirstPlace, int place);
  static int Apply(const RaceSnapshot& snapshot);
};

}  // namespace scenes
