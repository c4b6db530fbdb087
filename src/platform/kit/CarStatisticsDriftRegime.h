#pragma once
// One car's drift statistics in the drift regime: its banked drift points and the running
// drift, scored by the drift regime's settings (see detail/DriftScorer.h for the scoring).
//
// Contract:
// - Made from (car, player name, is-local-car flag); the picture is the car's m_carimage. Only a
//   local car (simulated on this
//   device) is scored here; a networked copy gets its total from its owner through
//   UpdateScore.
// - Every physics step of a started race that has not ended, the car's slip angle (between its
//   nose and its motion) and speed feed the scoring; when a drift ends cleanly its points are
//   banked and the total goes up. A collision with a wall or an object tagged
//   C.ResetDriftTag ("ResetDriftCollision") loses the running drift. When the car finishes
//   (or the race ends first) the running drift is banked and the total is final: a car that
//   slides over the line keeps that slide, and laps driven after its finish score nothing.
// - UpdateScore sets the total score and raises TotalScoreChanged only when it differs.

#include "platform/engine/Collision.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/kit/PositioningCar.h"
#include "settings/NamedRef.h"
#include "platform/kit/detail/DriftScorer.h"

#include <glm/vec3.hpp>

#include <string>

namespace kit {

class CarController;
class RaceHost;

class CarStatisticsDriftRegime {
 public:
  using CarImage = GameBalance::Sprite;

  CarStatisticsDriftRegime(CarController* car, std::string playerName, bool isLocalCar,
                           const detail::DriftRules& rules = CurrentRules());
  CarStatisticsDriftRegime(const CarStatisticsDriftRegime&) = delete;
  CarStatisticsDriftRegime& operator=(const CarStatisticsDriftRegime&) = delete;

  // The drift regime in force's tuning (defaults when the regime is not a drift regime).
  static detail::DriftRules CurrentRules();

  // The car, or nullptr once its object is gone.
  CarController* Car() const { return m_Positioning ? m_Car : nullptr; }
  const std::string& PlayerName() const { return m_PlayerName; }
  const CarImage& Carimage() const { return m_Carimage; }
  bool IsLocalCar() const { return m_IsLocalCar; }

  float TotalScore() const { return m_TotalScore; }
  float CurrentDriftScore() const { return m_Scorer.CurrentDriftScore(); }
  int CurrentMultiplier() const { return m_Scorer.Multiplier(); }
  bool IsDrifting() const { return m_Scorer.Drifting(); }
  // Money earned for the total: TotalScore x m_MoneyForDriftMultiplier.
  float Money() const;

  void UpdateScore(float totalScore);

  engine::Event<float> TotalScoreChanged;

 private:
  void OnFixedUpdate(const RaceHost& host);
  void BankFinal();
  void OnCollision(const engine::Collision& collision);

  CarController* m_Car;  // read only while its positioning (on the same object) lives
  engine::Ref<PositioningCar> m_Positioning;
  std::string m_PlayerName;
  CarImage m_Carimage;
  bool m_IsLocalCar;
  float m_MoneyMultiplier;
  detail::DriftScorer m_Scorer;
  float m_TotalScore = 0.0f;
  glm::vec3 m_LastPosition{0.0f};
  bool m_HasLastPosition = false;
  bool m_BankedAtEnd = false;
  engine::Subscription m_StepSubscription;
  engine::Subscription m_FinishSubscription;
  engine::Subscription m_CollisionSubscription;
};

}  // namespace kit
