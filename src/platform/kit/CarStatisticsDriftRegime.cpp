/*
 * Turns a local car's motion into drift points. Each fixed step compares the car's position with
 * the previous one, derives slip angle and speed from the difference, and feeds them to the
 * scorer; when the scorer banks points, the total is updated and listeners are told. Collisions
 * and teleports drop the running drift. The finish, or the end of the race, banks what is left and
 * closes the scoring for good.
 */
#include "platform/kit/CarStatisticsDriftRegime.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/TrackScene.h"
#include "platform/kit/data/WorldLoading.h"
#include "platform/kit/detail/CollisionRelay.h"
#include "settings/C.h"
#include "settings/DriftRegimeSettings.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kit {
namespace {

// A step longer than this is a teleport (a reset), not driving.
constexpr float kTeleport = 5.0f;

// Null both when no regime is loaded and when the loaded one is not a drift regime; callers then
// keep their defaults.
const GameBalance::DriftRegimeSettings* DriftRegime() {
  const GameBalance::RegimeSettings* regime = WorldLoading::RegimeSettings();
  return regime ? regime->AsDrift() : nullptr;
}

}  // namespace

detail::DriftRules CarStatisticsDriftRegime::CurrentRules() {
  detail::DriftRules rules;
  if (const auto* regime = DriftRegime()) {
    rules.WaitDriftTime = regime->WaitDriftTime();
    rules.WaitEndDriftTime = regime->WaitEndDriftTime();
    rules.MinAngle = regime->MinAngle();
    rules.MaxAngle = regime->MaxAngle();
    rules.MinSpeed = regime->MinSpeed();
    rules.ScorePerMeter = regime->ScorePerMeter();
    rules.MaxMultiplier = regime->MaxMultiplier();
    rules.MinScoreForIncMultiplier = regime->MinScoreForIncMultiplier();
  }
  return rules;
}

CarStatisticsDriftRegime::CarStatisticsDriftRegime(CarController* car, std::string playerName, bool isLocalCar,
                                                   const detail::DriftRules& rules)
    : m_Car(car),
      m_Positioning(PositioningCar::Of(car)),
      m_PlayerName(std::move(playerName)),
      m_Carimage(car ? car->m_carimage : CarImage{}),
      m_IsLocalCar(isLocalCar),
      m_MoneyMultiplier(DriftRegime() ? DriftRegime()->MoneyForDriftMultiplier() : 0.004f),
      m_Scorer(rules) {
  // A networked copy leaves here without subscriptions, so only outside calls to UpdateScore
  // change its total.
  if (!m_Positioning || !isLocalCar) return;
  m_CollisionSubscription = detail::CollisionRelay::On(m_Positioning->gameObject())
                                .Collided->Subscribe([this](const engine::Collision& c) { OnCollision(c); });
  if (RaceHost* host = CurrentRaceHost())
    m_StepSubscription = host->FixedUpdateAction().Subscribe([this, host] { OnFixedUpdate(*host); });
  m_FinishSubscription = m_Positioning->OnFinishRaceAction->Subscribe([this] { BankFinal(); });
}

void CarStatisticsDriftRegime::BankFinal() {
  // Both the finish event and the first step after the race ends can come here; the first one
  // banks and the other does nothing.
  if (m_BankedAtEnd) return;
  m_BankedAtEnd = true;
  if (m_Scorer.Bank() > 0.0f) UpdateScore(m_Scorer.TotalScore());
}

float CarStatisticsDriftRegime::Money() const { return m_TotalScore * m_MoneyMultiplier; }

void CarStatisticsDriftRegime::UpdateScore(float totalScore) {
  // Setting an equal total is silent, so listeners such as the rating run only on a real change.
  if (totalScore == m_TotalScore) return;
  m_TotalScore = totalScore;
  TotalScoreChanged.Raise(m_TotalScore);
}

void CarStatisticsDriftRegime::OnFixedUpdate(const RaceHost& host) {
  const PositioningCar* positioning = m_Positioning.Get();
  if (!positioning || !host.RaceIsStarted() || m_BankedAtEnd) return;
  const float dt = positioning->world().time().fixedDeltaTime();
  if (host.RaceIsEnded()) {
    BankFinal();
    return;
  }
  const engine::Transform& transform = positioning->transform();
  const glm::vec3 position = transform.position();
  const glm::vec3 moved = position - m_LastPosition;
  const bool hadLast = m_HasLastPosition;
  m_LastPosition = position;
  m_HasLastPosition = true;
  // The first step has no earlier position to compare with, and a zero step would divide by zero
  // below.
  if (!hadLast || dt <= 0.0f) return;
  // Height is left out, so hills and jumps add neither distance nor speed.
  const float distance = glm::length(glm::vec2(moved.x, moved.z));
  // The last position has already moved on, so the next step measures from the new place and
  // scores normally.
  if (distance > kTeleport) {
    m_Scorer.Lose();  // put back on the track: whatever drift there was is over
    return;
  }
  const glm::vec3 forward = transform.forward();
  float slip = 0.0f;
  // With almost no movement the direction is noise, so the slip stays 0.
  if (distance > 1e-4f) {
    // Facing +z and moving 0.1 along both x and z gives cross 0.1 and dot 0.1, so the slip is 45
    // degrees; the same move towards -x gives -45.
    const float cross = forward.z * moved.x - forward.x * moved.z;  // + when moving to the right
    const float dot = forward.x * moved.x + forward.z * moved.z;
    slip = std::atan2(cross, dot) * engine::Mathf::kRad2Deg;
  }
  // Speed is distance over time: 0.4 units in a 0.02 s step is 20 units per second.
  if (m_Scorer.Step(dt, slip, distance / dt) > 0.0f) UpdateScore(m_Scorer.TotalScore());
}

void CarStatisticsDriftRegime::OnCollision(const engine::Collision& collision) {
  const engine::GameObject* other = collision.gameObject.Get();
  if (!other) return;
  if (other->CompareTag(GameBalance::C::ResetDriftTag) || other->CompareTag(TrackScene::kWallTag)) m_Scorer.Lose();
}

}  // namespace kit
