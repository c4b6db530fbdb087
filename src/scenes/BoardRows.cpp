/*
 * Reads the rows from the labels on screen instead of computing them, so the answer matches what
 * the player sees. The race board is tried first and the drift board only if the first is missing
 * or has no entity. In both, one car without its row widget empties the whole answer, so a caller
 * gets no board with a gap in it.
 */
#include "scenes/BoardRows.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/RaceRatingOfPlayersUI.h"
#include "race/DriftRatingOfPlayersUI.h"
#include "race/RaceRatingPlayerUI.h"

namespace scenes {
namespace {

// A label that is not set reads as an empty string.
std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->text : std::string(); }

}  // namespace

std::vector<BoardRow> BoardRows(engine::World& world) {
  std::vector<BoardRow> rows;
  if (const auto* board = world.FindObjectOfType<kit::RaceRatingOfPlayersUI>(); board && board->BoundEntity()) {
    for (const kit::Standing& line : board->BoundEntity()->Standings()) {
      const engine::GameObject* row = line.laps ? board->RowOf(line.laps) : nullptr;
      const auto* ui = row ? row->GetComponent<race::RaceRatingPlayerUI>() : nullptr;
      if (!ui) return {};
      rows.push_back({TextOf(ui->PositionText), TextOf(ui->PlayerNameText), std::string()});
    }
    return rows;
  }
  if (const auto* board = world.FindObjectOfType<race::DriftRatingOfPlayersUI>(); board && board->DriftRaceEntity) {
    for (const kit::CarStatisticsDriftRegime* statistic : board->AllCars()) {
      const auto it = board->PanelCarStatisticsDict.find(statistic);
      const race::DriftRatingPlayerUI* ui = it == board->PanelCarStatisticsDict.end() ? nullptr : it->second.Get();
      if (!ui) return {};
      const std::string shown = TextOf(ui->PlayerNameText);
      // Only the first colon separates place from name: "2:Ann:B" gives "2" and "Ann:B".
      const std::size_t colon = shown.find(':');
      if (colon == std::string::npos) return {};
      rows.push_back({shown.substr(0, colon), shown.substr(colon + 1), TextOf(ui->ScoreText)});
    }
  }
  return rows;
}

}  // namespace scenes
