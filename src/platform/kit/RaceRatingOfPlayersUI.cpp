/*
 * Keeps the live rating board in step with the race entity's standings. Update binds to the live
 * entity and refreshes each frame, and the rating and car-added events trigger the same refresh in
 * between. UpdatePlayersList first makes the rows that are missing, then Layout places them all by
 * rank. Rows are keyed by car statistic, so a change of order moves a row instead of rebuilding
 * it.
 */
#include "platform/kit/RaceRatingOfPlayersUI.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/kit/BaseRaceEntity.h"
#include "platform/kit/CarStatistic.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/RatingRows.h"

namespace kit {

void RaceRatingOfPlayersUI::Start() {
  if (engine::GameObject* row = PlayerUIRef.Get()) row->SetActive(false);
  Bind();
}

void RaceRatingOfPlayersUI::Update() {
  if (!Bind()) return;
  UpdatePlayersList();
}

bool RaceRatingOfPlayersUI::Bind() {
  BaseRaceEntity* entity = race::Entity();
  // The usual path on each frame: nothing is subscribed or cleared again while the entity stays
  // the same.
  if (entity == m_Entity) return m_Entity != nullptr;
  m_Entity = entity;
  // The keys are statistics of the previous entity, so they are dropped along with its
  // subscriptions, even when no new entity follows.
  m_Rows.clear();
  *m_RatingChanged = {};
  *m_CarAdded = {};
  if (!entity) return false;
  if (entity->Standings().size() <= 1 && !race::IsMultiplayer()) {
    gameObject().SetActive(false);
    return false;
  }
  if (RaceHost* host = CurrentRaceHost())
    if (engine::Event<>* changed = host->RatingOfPlayersChangedAction())
      *m_RatingChanged = changed->Subscribe([this] { UpdatePlayersList(); });
  *m_CarAdded = entity->MultiplayerCarAdded.Subscribe([this] { UpdatePlayersList(); });
  UpdatePlayersList();
  return true;
}

engine::GameObject* RaceRatingOfPlayersUI::RowOf(const CarStatistic* statistic) const {
  const auto it = m_Rows.find(statistic);
  return it == m_Rows.end() ? nullptr : it->second.object.Get();
}

void RaceRatingOfPlayersUI::UpdatePlayersList() {
  const engine::GameObject* row = PlayerUIRef.Get();
  if (!m_Entity || !row) return;
  for (const Standing& line : m_Entity->Standings()) {
    // Skipping cars that already have a row makes repeated calls harmless, whichever event or
    // frame they come from.
    if (!line.laps || m_Rows.count(line.laps)) continue;
    engine::GameObject& copy = world().Instantiate(*row, row->transform().parent());
    copy.SetActive(true);
    Row& made = m_Rows[line.laps];
    made.object = copy;
    // The interface pointer cannot tell when its component dies, so a weak handle to the same
    // object is kept beside it and Layout checks that before using the pointer.
    if ((made.data = copy.GetComponent<IRaceRatingRow>()))
      made.dataComponent = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(made.data));
    made.rect = engine::Ref<engine::RectTransform>(copy.GetComponent<engine::RectTransform>());
  }
  Layout();
}

void RaceRatingOfPlayersUI::Layout() {
  int index = 0;
  for (const Standing& line : m_Entity->Standings()) {
    if (!line.laps) continue;
    const auto found = m_Rows.find(line.laps);
    if (found == m_Rows.end()) continue;
    const Row& made = found->second;
    engine::GameObject* row = made.object.Get();
    if (!row) continue;
    // Counted only for rows that still exist, so a destroyed row leaves no gap on the board.
    const int place = ++index;
    if (made.dataComponent) {
      made.data->UpdateDaa(line.laps->PlayerName(), place, PictureOf(*line.laps));
      made.data->SetIsPlayer(line.laps->Car() && line.laps->Car() == m_Entity->PlayerCar());
    }
    if (engine::RectTransform* rect = made.rect.Get())
      rect->anchoredPosition = FirstPanelPosition + OffsetToNextPosition * static_cast<float>(place - 1);
    // With MaxPanels at 6, the row in place 7 is hidden but kept up to date, and shows again once
    // its car climbs to 6.
    row->SetActive(place <= MaxPanels);
  }
}

}  // namespace kit
