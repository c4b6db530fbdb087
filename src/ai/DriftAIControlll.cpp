/*
 * Drives a car along the track's route through a small two-state machine. Start resolves the car
 * and the tuning and records success in the ready flag, without which FixedUpdate does nothing, so
 * the driving code can use the car without null checks. FixedUpdate then runs either the forward
 * or the backing-out step, chosen by Reverse. The two share ReverseTimer, which counts stuck time
 * in one and backing time in the other, so each switch sets it to zero. Horizontal and Vertical
 * persist between steps: steering ramps from its last value, and backing out replays the mirrored
 * pair.
 */
#include "ai/DriftAIControlll.h"

#include "ai/KitDrivenCar.h"

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/kit/CarController.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/RaceHost.h"
#include "platform/kit/data/WorldLoading.h"
#include "settings/C.h"
#include "settings/RegimeSettings.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr float kSafeLookAngle = 30.0f;     // degrees, the tuning's default
constexpr float kSafeMaxSteerAngle = 30.0f;  // degrees

}  // namespace

kit::PositioningCar* DriftAIControlll::PositioningCar() const {
  // The cast yields null both for another car model and while no car is set, so callers must check
  // the result.
  const auto* car = dynamic_cast<const KitDrivenCar*>(m_Run->car.get());
  return car ? car->Positioning() : nullptr;
}

physics::Rigidbody* DriftAIControlll::RB() const {
  const auto* car = dynamic_cast<const KitDrivenCar*>(m_Run->car.get());
  return car && car->Car() ? car->Car()->RB() : nullptr;
}

const kit::WaypointCircuit& DriftAIControlll::Circuit() const { return kit::PositioningSystem::PositioningAndAiPath(); }

float DriftAIControlll::LookAngle(const glm::vec3& localPoint) {
  // In double, so far points cannot overflow the length; the cosine is clamped because
  // rounding can push it just past 1.
  const glm::dvec3 p(localPoint);
  const double length = glm::length(p);
  // Written as a negated comparison so that a NaN length also returns 0.
  if (!(length > 0.0)) return 0.0f;
  const double cosine = std::clamp(p.z / length, -1.0, 1.0);
  return static_cast<float>(std::acos(cosine) * 57.29577951308232);
}

void DriftAIControlll::Start() { m_Run->ready = SetUp(); }

bool DriftAIControlll::SetUp() {
  if (!m_Run->car) m_Run->car = KitDrivenCar::On(gameObject());
  if (!m_Run->car) {
    engine::Log::Error("DriftAIControlll on {0}: no car to drive", gameObject().name());
    return false;
  }
  // A given config wins outright, and the regime is then not consulted, so a driver with its own
  // tuning runs without one.
  if (m_GivenConfig) {
    AiConfig = *m_GivenConfig;
  } else if (const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings()) {
    AiConfig = regime->GetAiConfig();
  } else {
    engine::Log::Error("DriftAIControlll on {0}: no regime settings, the car is not driven", gameObject().name());
    return false;
  }
  // The negated test also catches NaN, which a plain "<= 0" would let through. The replacement
  // changes only this driver's copy.
  if (!(AiConfig.LookAngleSppedFactor > 0.0f)) {
    engine::Log::Error("DriftAIControlll: LookAngleSppedFactor must be above 0, got {0}; using {1}",
                       AiConfig.LookAngleSppedFactor, kSafeLookAngle);
    AiConfig.LookAngleSppedFactor = kSafeLookAngle;
  }
  m_Run->maxSteerAngle = m_Run->car->MaxSteerAngle();
  if (!(m_Run->maxSteerAngle > 0.0f)) {
    engine::Log::Error("DriftAIControlll: the car's MaxSteerAngle must be above 0, got {0}; using {1}",
                       m_Run->maxSteerAngle, kSafeMaxSteerAngle);
    m_Run->maxSteerAngle = kSafeMaxSteerAngle;
  }
  return true;
}

void DriftAIControlll::FixedUpdate() {
  if (!kit::race::IsStarted() || !m_Run->ready) return;
  if (Circuit().Empty()) {
    // Logged once per driver, though the route is checked again on each step.
    if (!m_Run->reportedNoRoute) engine::Log::Error("DriftAIControlll on {0}: the track has no route", gameObject().name());
    m_Run->reportedNoRoute = true;
    return;
  }
  if (Reverse)
    ReverseMove();
  else
    ForwardMove();
}

void DriftAIControlll::ForwardMove() {
  const kit::WaypointCircuit& circuit = Circuit();
  const float d = m_Run->car->ProgressDistance();
  const float v = m_Run->car->CurrentSpeed();
  TargetPoint1 = circuit.GetRoutePoint(d + AiConfig.OffsetToFirstTargetPoint + AiConfig.SpeedFactorToFirstTargetPoint * v);
  TargetPoint2 = circuit.GetRoutePoint(d + AiConfig.OffsetToSecondTargetPoint + AiConfig.SpeedFactorToSecondTargetPoint * v);
  TargetPoint = (TargetPoint1.position + TargetPoint2.position) * 0.5f;
  const glm::vec3 p = m_Run->car->InverseTransformPoint(TargetPoint);

  const float angle = std::min(LookAngle(p), AiConfig.LookAngleSppedFactor);
  float target;
  if (HasLimit()) {
    target = SpeedLimit;
  } else {
    // The speed falls linearly as the angle grows: with a factor of 30, MinSpeed 20 and MaxSpeed
    // 100, an angle of 15 gives k = 0.5 and a target of 60. Capping the angle above keeps the
    // absolute value from raising k again past the limit.
    const float k = std::clamp(std::abs(1.0f - angle / AiConfig.LookAngleSppedFactor), 0.0f, 1.0f);
    target = std::clamp(AiConfig.MinSpeed + k * (AiConfig.MaxSpeed - AiConfig.MinSpeed), AiConfig.MinSpeed,
                        AiConfig.MaxSpeed);
  }
  m_Run->lastLookAngle = angle;
  m_Run->lastTargetSpeed = target;

  const float s = v * GameBalance::C::KPHMult;
  const float sensitivity = target < s ? AiConfig.BrakeSensitivity : AiConfig.AccelSensitivity;
  // Without NeedBrake the floor is 0, so a car above its target speed coasts.
  Vertical = std::clamp(sensitivity * (target - s), NeedBrake ? -1.0f : 0.0f, 1.0f);

  // Signed, unlike LookAngle, so it also gives the side to steer to. With a limit of 30, a bearing
  // of 45 gives 1.5, clamped to full lock.
  const float bearing = std::atan2(p.x, p.z) * engine::Mathf::kRad2Deg;
  const float wanted = std::clamp(bearing / m_Run->maxSteerAngle, -1.0f, 1.0f);
  Horizontal = engine::Mathf::MoveTowards(Horizontal, wanted, AiConfig.SetSteerAngleSensitivity * engine::Time::deltaTime());

  m_Run->car->UpdateControls(Horizontal, Vertical, false);

  const bool stuck = Vertical > 0.1f && std::abs(s - PrevSpeed) < 1.0f && s < 10.0f;
  // One step that is not stuck clears the timer, so the wait must be unbroken.
  if (!stuck) {
    ReverseTimer = 0.0f;
    return;
  }
  if (ReverseTimer < AiConfig.ReverceWaitTime) {
    ReverseTimer += engine::Time::fixedDeltaTime();
    return;
  }
  const float clock = static_cast<float>(engine::Time::time());
  if (clock - LastReverceTime > AiConfig.BetweenReverceTimeForReset) {
    ReverseTimer = 0.0f;
    Reverse = true;
    // The stuck test guarantees Vertical above 0.1, so the negated value does drive backwards.
    // These controls are first sent on the next step, by ReverseMove.
    Vertical = -Vertical;
    Horizontal = -Horizontal;
    return;
  }
  Vertical = 0.0f;
  Horizontal = 0.0f;
  m_Run->car->ResetPosition();
  ++m_Run->resets;
  ReverseTimer = 0.0f;
}

void DriftAIControlll::ReverseMove() {
  if (ReverseTimer < AiConfig.ReverceTime) {
    ReverseTimer += engine::Time::fixedDeltaTime();
    m_Run->car->UpdateControls(Horizontal, Vertical, false);
    return;
  }
  // Stamped when backing ends, so the reset window excludes the time spent reversing. This step
  // sends no controls.
  LastReverceTime = static_cast<float>(engine::Time::time());
  ReverseTimer = 0.0f;
  Reverse = false;
}

}  // namespace ai
