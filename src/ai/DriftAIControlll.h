#pragma once
// The computer driver of a car: on each physics step after the start it aims at the midpoint of
// two look-ahead points on the track's route, picks a target speed from the angle to that point
// and sends steering and throttle to its car. A car that stands still with throttle applied is
// backed out; stuck again soon after a backing-out, it is put back on the track.
//
// Contract:
// - Before its first step the driver takes its car (the CarController on the same object, unless
//   SetCar gave one) and its tuning (the AiConfig of WorldLoading.RegimeSettings, unless
//   SetAiConfig gave one). A missing regime, car or route is logged and the driver then sends
//   nothing. A LookAngleSppedFactor or car MaxSteerAngle of 0 or less is logged and replaced by
//   a safe value, as both are divisors.
// - Nothing is sent before the race host says the race has started.
// - PrevSpeed is never sampled: it stays 0, so the stuck test means "under 1 km/h with throttle".
// - A reset does not stamp LastReverceTime: a car stuck again in the same window is reset again.
// - A copy (Instantiate) keeps the tuning it was given; its manoeuvre, its car and its
//   readiness start afresh, found again before its first step.

#include "ai/DrivenCar.h"
#include "platform/engine/Fresh.h"
#include "platform/engine/FreshBase.h"
#include "platform/kit/AIControlBase.h"
#include "platform/kit/WaypointCircuit.h"
#include "settings/AiConfig.h"

#include <memory>
#include <optional>

namespace kit {
class PositioningCar;
}
namespace physics {
class Rigidbody;
}

namespace ai {

// What the driver is doing now; a copy starts from these values.
struct DriftAIManoeuvre {
  bool Reverse = false;
  float ReverseTimer = 0.0f;
  float PrevSpeed = 0.0f;  // km/h; never assigned (see the contract)
  float LastReverceTime = 0.0f;
  glm::vec3 TargetPoint{0.0f};
  kit::WaypointCircuit::RoutePoint TargetPoint1;
  kit::WaypointCircuit::RoutePoint TargetPoint2;
};

class DriftAIControlll : public kit::AIControlBase, public engine::FreshBase<DriftAIManoeuvre> {
 public:
  // Tuning in force (a copy of the regime's record, with unsafe divisors replaced).
  GameBalance::AiConfig AiConfig;

  // Gives the driver its car and tuning before its first step (tests, other car models).
  void SetCar(std::shared_ptr<DrivenCar> car) { m_Run->car = std::move(car); }
  void SetAiConfig(const GameBalance::AiConfig& config) { m_GivenConfig = config; }
  DrivenCar* Car() const { return m_Run->car.get(); }
  // The kit's parts of a kit car (none for other car models, or before the first step).
  kit::PositioningCar* PositioningCar() const;
  physics::Rigidbody* RB() const;

  float MaxSpeed() const { return AiConfig.MaxSpeed; }
  float MinSpeed() const { return AiConfig.MinSpeed; }
  float AccelSensitivity() const { return AiConfig.AccelSensitivity; }
  float BrakeSensitivity() const { return AiConfig.BrakeSensitivity; }
  float ReverceWaitTime() const { return AiConfig.ReverceWaitTime; }
  float ReverceTime() const { return AiConfig.ReverceTime; }
  float BetweenReverceTimeForReset() const { return AiConfig.BetweenReverceTimeForReset; }
  float LookAheadForTargetOffset1() const { return AiConfig.OffsetToFirstTargetPoint; }
  float LookAheadForTargetFactor1() const { return AiConfig.SpeedFactorToFirstTargetPoint; }
  float LookAheadForTargetOffset2() const { return AiConfig.OffsetToSecondTargetPoint; }
  float LookAheadForTargetFactor2() const { return AiConfig.SpeedFactorToSecondTargetPoint; }
  float LookAngleSppedFactor() const { return AiConfig.LookAngleSppedFactor; }
  float SetSteerAngleSensitivity() const { return AiConfig.SetSteerAngleSensitivity; }
  const kit::WaypointCircuit& Circuit() const;

  // How many times this driver has had its car put back on the track.
  int ResetCount() const { return m_Run->resets; }
  // The target speed (km/h) and look angle (degrees) of the last forward step.
  float LastTargetSpeed() const { return m_Run->lastTargetSpeed; }
  float LastLookAngle() const { return m_Run->lastLookAngle; }

  void Start() override;
  void FixedUpdate() override;

  // The look angle rule: degrees between the forward axis and p (0 for a zero vector).
  static float LookAngle(const glm::vec3& localPoint);

 private:
  bool SetUp();
  void ForwardMove();
  void ReverseMove();

  // What the driver learns as it runs; a copy finds its own.
  struct Run {
    std::shared_ptr<DrivenCar> car;
    float maxSteerAngle = 30.0f;
    bool ready = false;
    bool reportedNoRoute = false;
    int resets = 0;
    float lastTargetSpeed = 0.0f;
    float lastLookAngle = 0.0f;
  };

  std::optional<GameBalance::AiConfig> m_GivenConfig;
  engine::Fresh<Run> m_Run;
};

}  // namespace ai
