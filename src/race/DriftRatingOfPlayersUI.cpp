/*
 * Keeps one row per drift statistic and orders the rows by the sequence in which the race entity
 * returns its statistics. Start binds to the entity and subscribes to its events; Update drops
 * that binding when the running race changes and otherwise refreshes the list. Both paths end in
 * UpdateRating, which writes the texts and then places or glides each row.
 */
#include "race/DriftRatingOfPlayersUI.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/CarStatisticsDriftRegime.h"
#include "platform/kit/DriftRaceEntity.h"
#include "platform/kit/data/WorldLoading.h"
#include "race/GameController.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace race {
namespace {
constexpr const char* kGlide = "MoveToPosition";
}

GameController* DriftRatingOfPlayersUI::GameController() { return GameController::Instance(); }

std::vector<kit::CarStatisticsDriftRegime*> DriftRatingOfPlayersUI::AllCars() const {
  return DriftRaceEntity ? DriftRaceEntity->DriftStatistics() : std::vector<kit::CarStatisticsDriftRegime*>{};
}

void DriftRatingOfPlayersUI::Start() {
  // The cast also yields null when there is no race entity at all, so both cases end in the same
  // error.
  auto* entity = dynamic_cast<kit::DriftRaceEntity*>(GameController::RaceEntity());
  if (!entity) {
    DriftRaceEntity = nullptr;
    engine::Log::Error("The RaceEntity is not DriftRaceEntity");
    world().Destroy(*this);
    return;
  }
  DriftRaceEntity = entity;
  if (entity->DriftStatistics().size() <= 1 && !kit::WorldLoading::IsMultiplayer()) {
    // m_Bound is still false here, so Update does nothing even if the object is activated again.
    gameObject().SetActive(false);
    return;
  }
  if (race::GameController* controller = GameController())
    *m_RatingChanged = controller->RatingOfPlayersChanged->Subscribe([this] { UpdateRating(); });
  *m_CarAdded = entity->MultiplayerCarAdded.Subscribe([this] { UpdatePlayersList(); });
  m_Bound = true;
  UpdatePlayersList();
  if (DriftRatingPlayerUI* row = PlayerUIRef.Get()) row->gameObject().SetActive(false);
}

void DriftRatingOfPlayersUI::Update() {
  if (!m_Bound) return;
  // The entity belongs to the controller: once the race is gone the board has nothing to show.
  if (GameController::RaceEntity() != DriftRaceEntity) {
    // With the pointer cleared AllCars returns an empty list, so nothing reads the old entity any
    // more.
    m_Bound = false;
    DriftRaceEntity = nullptr;
    *m_RatingChanged = {};
    *m_CarAdded = {};
    return;
  }
  UpdatePlayersList();
}

void DriftRatingOfPlayersUI::UpdatePlayersList() {
  const DriftRatingPlayerUI* row = PlayerUIRef.Get();
  if (!DriftRaceEntity || !row) return;
  for (kit::CarStatisticsDriftRegime* statistic : AllCars()) {
    // Rows are keyed by statistic, not by place, so a change of order reuses them.
    if (PanelCarStatisticsDict.count(statistic)) continue;
    engine::GameObject& copy = world().Instantiate(row->gameObject(), row->gameObject().transform().parent());
    // Start hides the template after the first copies, so later copies have to be switched on
    // explicitly.
    copy.SetActive(true);
    PanelCarStatisticsDict[statistic] = engine::Ref<DriftRatingPlayerUI>(copy.GetComponent<DriftRatingPlayerUI>());
  }
  UpdateRating(true);
}

void DriftRatingOfPlayersUI::UpdateRating(bool forceSetPositions) {
  // Earlier glides still aim at the previous places and would pull against the new targets.
  StopRoutine(kGlide);
  const std::vector<kit::CarStatisticsDriftRegime*> cars = AllCars();
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const kit::CarStatisticsDriftRegime* statistic = cars[i];
    const auto it = PanelCarStatisticsDict.find(statistic);
    DriftRatingPlayerUI* row = it == PanelCarStatisticsDict.end() ? nullptr : it->second.Get();
    if (!row) {
      engine::Log::Error("Panel for player({0}) not found", statistic->PlayerName());
      continue;
    }
    // With the default offset of 56 and the first panel at 0, index 2 is place 3 at y = 112; index
    // 6 is place 7, hidden when MaxPanels is 6.
    const int place = static_cast<int>(i) + 1;
    const glm::vec2 target = FirstPanelPosition + OffsetToNextPosition * static_cast<float>(i);
    row->UpdateData(fmt::format("{0}:{1}", place, statistic->PlayerName()), kit::RoundScore(statistic->TotalScore()));
    row->gameObject().SetActive(place <= MaxPanels);
    engine::RectTransform* rect = row->Rect();
    if (!rect) continue;
    if (!gameObject().activeInHierarchy() || forceSetPositions)
      rect->anchoredPosition = target;
    else
      StartRoutine(kGlide, MoveToPosition(it->second, target));
  }
}

engine::Routine DriftRatingOfPlayersUI::MoveToPosition(engine::Ref<DriftRatingPlayerUI> row, glm::vec2 target) {
  while (true) {
    DriftRatingPlayerUI* panel = row.Get();
    engine::RectTransform* rect = panel ? panel->Rect() : nullptr;
    if (!rect || engine::Mathf::Approximately(rect->anchoredPosition.x, target.x)) co_return;
    co_await engine::NextFrame();
    // The row may have been destroyed while the routine was suspended, so both pointers are
    // fetched again.
    panel = row.Get();
    rect = panel ? panel->Rect() : nullptr;
    if (!rect) co_return;
    const glm::vec2 to = target - rect->anchoredPosition;
    const float step = engine::Time::deltaTime() * MovePanelSpeed;
    // At 400 units per second and a 0.02 s frame the step is 8: a gap of 20 closes by 8, 8 and
    // then the last 4 at once. That last case also keeps a zero length out of the division.
    const float length = glm::length(to);
    rect->anchoredPosition = length <= step ? target : rect->anchoredPosition + to * (step / length);
  }
}

}  // namespace race
