#pragma once
// The live rating board of the race regime: one row per car, first place at the top, each with
// the player's name, place and the car's picture (IRaceRatingRow, made by the game).
//
// Contract:
// - Binds to the race entity of the live race host only (kit::race::Entity()), on the first
//   frame one is there; a board never binds to an earlier race's entity. It subscribes to the
//   host's rating-changed action and the entity's MultiplayerCarAdded; both subscriptions end
//   with the board (or when it binds anew).
// - A single race whose entity holds at most one car hides the board's object for good (a lone
//   player needs no rating). Online the board stays, and gets a row as each car registers.
// - Every frame, on each rating change and on each car added: a row is copied from PlayerUIRef
//   (kept hidden) under the template's parent for every car without one; then row i (rating
//   order) gets UpdateDaa(name, i + 1, picture), stands at FirstPanelPosition +
//   OffsetToNextPosition x i, and is shown exactly when i + 1 <= MaxPanels. Rows are never
//   removed.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"

#include <glm/vec2.hpp>

#include <map>

namespace engine {
class RectTransform;
}

namespace kit {

class BaseRaceEntity;
class CarStatistic;
class IRaceRatingRow;

class RaceRatingOfPlayersUI : public engine::Component {
 public:
  engine::Ref<engine::GameObject> PlayerUIRef;
  glm::vec2 FirstPanelPosition{0.0f, 0.0f};
  glm::vec2 OffsetToNextPosition{0.0f, 56.0f};
  int MaxPanels = 6;

  void Start() override;
  void Update() override;

  // The row made for a car's statistic, or nullptr.
  engine::GameObject* RowOf(const CarStatistic* statistic) const;
  const BaseRaceEntity* BoundEntity() const { return m_Entity; }
  void UpdatePlayersList();

 private:
  bool Bind();
  void Layout();

  // A row and, found once when it is made, the parts the layout sets every frame.
  struct Row {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Component> dataComponent;  // the component that is the row's data
    IRaceRatingRow* data = nullptr;                // valid while dataComponent is
    engine::Ref<engine::RectTransform> rect;
  };

  BaseRaceEntity* m_Entity = nullptr;
  std::map<const CarStatistic*, Row> m_Rows;
  engine::Fresh<engine::Subscription> m_RatingChanged, m_CarAdded;
};

}  // namespace kit
