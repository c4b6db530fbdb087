/*
 * Models engine speed, gears and the torque sent to the driven wheels. The constructor replaces
 * unusable config values with defaults, so the later divisions and gear lookups have something
 * valid to work on. Update moves the engine speed towards what the wheels and throttle ask for and
 * then lets the automatic box shift; WheelTorque reads the resulting speed and gear without
 * changing them. Wheel speeds are in radians per second.
 */
#include "platform/kit/Drivetrain.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kit {
namespace {

// 10 rad/s is about 95.5 rpm.
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * 3.14159265f);
constexpr float kShiftPause = 0.3f;     // seconds between two shifts of the automatic box
constexpr float kEngineBrakeShare = 0.12f;  // engine drag at MaxRPM, share of MaxMotorTorque

// A five-speed box and final drive of an ordinary road car.
const std::vector<float> kDefaultGears = {3.3f, 2.1f, 1.5f, 1.15f, 0.92f};
constexpr float kDefaultMain = 3.9f;

}  // namespace

Drivetrain::Drivetrain(const CarConfig& config) : m_Config(config) {
  m_Gears.clear();
  // Ratios of zero or less are dropped and the later gears move down: 3, 0, 2 becomes a two-speed
  // box.
  for (float g : config.GearsRatio)
    if (g > 0.0f) m_Gears.push_back(g);
  std::string missing;
  if (m_Gears.empty()) {
    m_Gears = kDefaultGears;
    missing += " gears";
  }
  m_Main = config.MainRatio > 0.0f ? config.MainRatio : kDefaultMain;
  if (!(config.MainRatio > 0.0f)) missing += " main ratio";
  m_Reverse = config.ReversGearRatio > 0.0f ? config.ReversGearRatio : m_Gears.front();
  if (!(config.ReversGearRatio > 0.0f)) missing += " reverse ratio";
  if (config.MotorTorqueFromRpmCurve.Empty()) missing += " torque curve";
  if (!(m_Config.MaxRPM > m_Config.MinRPM)) {
    engine::Log::Warning("Car config: MaxRPM {0} is not above MinRPM {1}; using 7000 and 700",
                         m_Config.MaxRPM, m_Config.MinRPM);
    m_Config.MaxRPM = 7000;
    m_Config.MinRPM = 700;
  }
  if (!missing.empty())
    engine::Log::Info("Car config has no{0}; the kit's defaults stand in", missing);
  // Must come after the rev range is settled, because it starts the engine at MinRPM.
  Reset();
}

void Drivetrain::Reset() {
  m_Gear = 1;
  m_Rpm = m_Config.MinRPM;
  m_ShiftCooldown = 0.0f;
}

float Drivetrain::RatioOf(int gear) const {
  // The negative ratio makes throttle torque push backwards in reverse; neutral's 0 passes none.
  if (gear < 0) return -m_Reverse * m_Main;
  if (gear == 0) return 0.0f;
  return m_Gears[static_cast<std::size_t>(std::min(gear, GearCount()) - 1)] * m_Main;
}

float Drivetrain::EngineTorque(float rpm) const {
  float factor;
  if (!m_Config.MotorTorqueFromRpmCurve.Empty()) {
    factor = m_Config.MotorTorqueFromRpmCurve.Evaluate(rpm);
  } else {
    // Without a curve: 60% at idle, full torque from 40% to 75% of the rev range, 80% at the
    // limiter.
    const float x = std::clamp(rpm / m_Config.MaxRPM, 0.0f, 1.0f);
    // With MaxRPM 7000, 1400 rpm is x = 0.2 and gives 0.8 of full torque; 6125 rpm is x = 0.875
    // and gives 0.9.
    if (x < 0.4f) factor = 0.6f + 0.4f * (x / 0.4f);
    else if (x < 0.75f) factor = 1.0f;
    else factor = 1.0f - 0.2f * ((x - 0.75f) / 0.25f);
  }
  return m_Config.MaxMotorTorque * std::clamp(factor, 0.0f, 1.5f);
}

float Drivetrain::RpmAtWheelSpeed(float wheelSpeed, int gear) const {
  return std::abs(wheelSpeed * RatioOf(gear)) * kRadPerSecToRpm;
}

float Drivetrain::WheelTorque(float throttle, float wheelSpeed) const {
  const float ratio = Ratio();
  const float wheelRpm = RpmAtWheelSpeed(wheelSpeed, m_Gear);
  if (throttle > 0.0f) {
    // The engine speed trails the wheels, so the wheels' own rpm is tested as well; otherwise they
    // could spin past the limit before it catches up.
    if (std::max(wheelRpm, m_Rpm) >= m_Config.MaxRPM) return 0.0f;  // limiter
    return EngineTorque(m_Rpm) * std::min(throttle, 1.0f) * ratio;
  }
  // Off throttle the engine drags the wheels, the more the faster it turns.
  const float drag = kEngineBrakeShare * m_Config.MaxMotorTorque * (m_Rpm / m_Config.MaxRPM);
  const float magnitude = drag * std::abs(ratio);
  // Near standstill the drag is cut, since a torque that flips with the sign of the speed would
  // rock the wheels back and forth.
  if (std::abs(wheelSpeed) < 0.5f) return 0.0f;
  return wheelSpeed > 0.0f ? -magnitude : magnitude;
}

void Drivetrain::Update(float wheelSpeed, float throttle, float forwardSlip, float dt) {
  const float wheelRpm = RpmAtWheelSpeed(wheelSpeed, m_Gear);
  // A slipping clutch keeps the engine on song while the car pulls away.
  const float launchRpm =
      m_Config.MinRPM + std::clamp(throttle, 0.0f, 1.0f) * (0.45f * m_Config.MaxRPM - m_Config.MinRPM);
  const float target = std::min(std::max(std::max(wheelRpm, launchRpm), m_Config.MinRPM), m_Config.MaxRPM);
  // Capped at 1 so that a long step lands on the target instead of overshooting it.
  const float follow = std::min(1.0f, std::max(0.0f, m_Config.RpmEngineToRpmWheelsLerpSpeed) * dt);
  m_Rpm += (target - m_Rpm) * follow;

  m_ShiftCooldown = std::max(0.0f, m_ShiftCooldown - dt);
  if (!m_Config.AutomaticGearBox || m_Gear < 1 || m_ShiftCooldown > 0.0f) return;
  // Spinning or locked wheels misstate the car's speed, so a shift based on them would pick the
  // wrong gear.
  if (std::abs(forwardSlip) > m_Config.MaxForwardSlipToBlockChangeGear) return;
  if (m_Rpm >= m_Config.RpmToNextGear && m_Gear < GearCount()) {
    ++m_Gear;
    // The pause lets the engine speed settle in the new gear before the next decision.
    m_ShiftCooldown = kShiftPause;
  } else if (m_Gear > 1 && m_Rpm <= m_Config.RpmToPrevGear &&
             RpmAtWheelSpeed(wheelSpeed, m_Gear - 1) <
                 0.5f * (m_Config.RpmToPrevGear + m_Config.RpmToNextGear)) {
    // The lower gear must land below the middle of the two shift points, or the box would soon
    // shift up again. With points at 3000 and 6000, going from 2.1 to 3.3 at 3000 rpm would give
    // about 4714, above 4500, so it waits until about 2864.
    --m_Gear;
    m_ShiftCooldown = kShiftPause;
  }
}

bool Drivetrain::ShiftUp() {
  // From reverse or neutral one call goes straight to first gear.
  if (m_Gear < 1) {
    m_Gear = 1;
    return true;
  }
  if (m_Gear >= GearCount()) return false;
  ++m_Gear;
  return true;
}

bool Drivetrain::ShiftDown() {
  // Stops at first gear, so shifting down never reaches neutral or reverse.
  if (m_Gear <= 1) return false;
  --m_Gear;
  return true;
}

}  // namespace kit
