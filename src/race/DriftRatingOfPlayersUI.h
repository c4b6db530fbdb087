#pragma once
// The live rating board of the drift regime: one DriftRatingPlayerUI row per car's drift
// statistic, "place:name" and the score, first place at FirstPanelPosition.
//
// Contract:
// - Before its first frame it binds to the race entity of the live race controller
//   (GameController::RaceEntity(): never an earlier race's). Not a DriftRaceEntity: it logs
//   "The RaceEntity is not DriftRaceEntity" and removes itself. A single race with at most one
//   drift statistic hides the board's object for good. Otherwise it subscribes UpdateRating
//   (gliding) to the controller's RatingOfPlayersChanged and UpdatePlayersList to the entity's
//   MultiplayerCarAdded (both end with the board), runs UpdatePlayersList and hides the
//   template row PlayerUIRef.
// - UpdatePlayersList (also every frame): copies the template under its parent for every
//   statistic without a row (rows are never removed), then UpdateRating(true).
// - UpdateRating(force): stops the glides; row i gets "{i+1}:{name}" and the score
//   (kit::RoundScore: halves to even, NaN 0, clamped), is shown exactly when i + 1 <=
//   MaxPanels, and is put at FirstPanelPosition + OffsetToNextPosition x i at once (force, or the
//   board not active) or glides there (MoveToPosition). A statistic without a row logs
//   "Panel for player({0}) not found" and the others go on.
// - MoveToPosition glides a row towards its target at MovePanelSpeed units per second, never
//   overshooting, until its horizontal position is approximately the target's.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "race/DriftRatingPlayerUI.h"

#include <glm/vec2.hpp>

#include <map>
#include <vector>

namespace kit {
class CarStatisticsDriftRegime;
class DriftRaceEntity;
}  // namespace kit

namespace race {

class GameController;

class DriftRatingOfPlayersUI : public engine::Component {
 public:
  DriftRatingOfPlayersUI() = default;
  DriftRatingOfPlayersUI(const DriftRatingOfPlayersUI&) = default;

  engine::Ref<DriftRatingPlayerUI> PlayerUIRef;
  glm::vec2 FirstPanelPosition{0.0f, 0.0f};
  glm::vec2 OffsetToNextPosition{0.0f, 56.0f};
  float MovePanelSpeed = 400.0f;
  int MaxPanels = 6;
  kit::DriftRaceEntity* DriftRaceEntity = nullptr;
  std::map<const kit::CarStatisticsDriftRegime*, engine::Ref<DriftRatingPlayerUI>> PanelCarStatisticsDict;

  static race::GameController* GameController();
  std::vector<kit::CarStatisticsDriftRegime*> AllCars() const;

  void Start() override;
  void Update() override;

  void UpdatePlayersList();
  void UpdateRating(bool forceSetPositions = false);
  engine::Routine MoveToPosition(engine::Ref<DriftRatingPlayerUI> row, glm::vec2 target);

 private:
  engine::Fresh<engine::Subscription> m_RatingChanged, m_CarAdded;
  bool m_Bound = false;
};

}  // namespace race
