#pragma once
// Engine and gearbox of one car: torque over the rpm curve, gears with a final drive,
// reverse, the rev limiter, engine braking and the automatic box.
//
// Gears: -1 is reverse, 1..GearCount() the forward gears. The engine's rpm follows the
// driven wheels through the gear (at RpmEngineToRpmWheelsLerpSpeed per second), never below
// MinRPM; at pull-away a slipping clutch holds it higher with throttle. At MaxRPM the
// limiter cuts the torque. The automatic box shifts up past RpmToNextGear and down below
// RpmToPrevGear (only when the lower gear would turn the engine no faster than halfway
// between the two thresholds, so the box does not hunt between two gears), never
// while the driven wheels' forward slip is above MaxForwardSlipToBlockChangeGear.
//
// A config with no gears, no final drive, no reverse ratio or no torque curve gets the
// kit's defaults for what is missing (logged once per drivetrain).

#include "settings/CarConfig.h"

#include <vector>

namespace kit {

class Drivetrain {
 public:
  Drivetrain() : Drivetrain(CarConfig{}) {}
  explicit Drivetrain(const CarConfig& config);

  void Reset();

  int Gear() const { return m_Gear; }
  int GearCount() const { return static_cast<int>(m_Gears.size()); }
  float EngineRPM() const { return m_Rpm; }
  // Wheel turns per engine turn in the current gear, final drive included; negative in reverse.
  float Ratio() const { return RatioOf(m_Gear); }
  float RatioOf(int gear) const;

  // Torque at the engine's crank (N·m) at full throttle at an rpm.
  float EngineTorque(float rpm) const;
  // Total torque at the driven wheels (N·m, + drives forward) for a throttle (0..1) with the
  // driven wheels turning at wheelSpeed (rad/s). With no throttle the engine brakes.
  float WheelTorque(float throttle, float wheelSpeed) const;
  // Engine rpm the wheels would turn the engine at in a gear.
  float RpmAtWheelSpeed(float wheelSpeed, int gear) const;

  // Advances the engine and, with an automatic box, shifts.
  void Update(float wheelSpeed, float throttle, float forwardSlip, float dt);

  void SelectReverse() { m_Gear = -1; }
  void SelectForward() { if (m_Gear < 1) m_Gear = 1; }
  // Manual shifting; false when there is no gear that way.
  bool ShiftUp();
  bool ShiftDown();

  const CarConfig& Config() const { return m_Config; }

 private:
  CarConfig m_Config;
  std::vector<float> m_Gears;
  float m_Main = 1.0f;
  float m_Reverse = 1.0f;
  int m_Gear = 1;
  float m_Rpm = 0.0f;
  float m_ShiftCooldown = 0.0f;
};

}  // namespace kit
