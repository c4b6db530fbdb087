/*
 * Fills the drift result screen from the entity's standings, which arrive in rating order, so a
 * car's place is its position among the entries that have a drift statistic. Rows, prize money and
 * title each walk the standings afresh.
 */
#include "platform/kit/DriftEndGameStatisticsUI.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/RaceEndGameStatisticsUI.h"
#include "platform/kit/RatingRows.h"

#include <fmt/format.h>

#include <cmath>

namespace kit {

void DriftEndGameStatisticsUI::Fill(BaseRaceEntity& entity) {
  std::size_t index = 0;
  CarController* first = nullptr;
  for (const Standing& line : entity.Standings()) {
    // Skipped entries use up neither a row nor a place.
    if (!line.drift) continue;
    if (index == 0) first = line.drift->Car();
    const int place = static_cast<int>(index) + 1;
    // The index advances even when the row is null, so later cars keep their right place.
    engine::GameObject* row = Row(index++);
    if (auto* data = row ? row->GetComponent<IDriftRatingRow>() : nullptr)
      data->UpdateData(fmt::format("{0}:{1}", place, line.drift->PlayerName()), RoundScore(line.drift->TotalScore()));
  }
  RaceEndGameStatisticsUI::SetThecarr(first);
}

int DriftEndGameStatisticsUI::EarnedMoney(BaseRaceEntity& entity) const {
  const CarController* player = entity.PlayerCar();
  for (const Standing& line : entity.Standings())
    if (line.drift && player && line.drift->Car() == player) {
      const float money = line.drift->Money();
      // The range test comes before the cast, since converting a float too large for int is
      // undefined; zero, negative, NaN or huge amounts pay 0.
      return money > 0.0f && money < 1e9f ? static_cast<int>(std::nearbyint(money)) : 0;
    }
  return 0;
}

std::string DriftEndGameStatisticsUI::Title(BaseRaceEntity& entity) const {
  const CarController* player = entity.PlayerCar();
  int place = 0, cars = 0;
  for (const Standing& line : entity.Standings()) {
    if (!line.drift) continue;
    ++cars;
    // The running count is the place: the player met as the second drift entry is 2nd, while cars
    // goes on to the full total.
    if (player && line.drift->Car() == player) place = cars;
  }
  if (place == 0) return "Drift over";
  return fmt::format("{0} of {1} in drift points", Ordinal(place), cars);
}

}  // namespace kit
