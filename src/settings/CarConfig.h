#pragma once
// The tuning of one drivable car, held by the kit's CarController and authored in the car's
// content file. Defaults are those of a newly created record.

#include "platform/engine/AnimationCurve.h"

#include <vector>

enum class DriveType { AWD = 0, FWD = 1, RWD = 2 };

struct CarConfig {
  float MaxSteerAngle = 25;           // degrees of front-wheel angle at full steering input
  ::DriveType DriveType = ::DriveType::RWD;
  bool AutomaticGearBox = true;
  float MaxMotorTorque = 150;         // newton-metres at the peak of the torque curve
  engine::AnimationCurve MotorTorqueFromRpmCurve;  // torque factor (0..1) over engine rpm
  float MaxRPM = 7000;
  float MinRPM = 700;
  float RpmToNextGear = 6500;
  float RpmToPrevGear = 4500;
  float MaxForwardSlipToBlockChangeGear = 0.5f;
  float RpmEngineToRpmWheelsLerpSpeed = 15;
  std::vector<float> GearsRatio;
  float MainRatio = 0;
  float ReversGearRatio = 0;
  float MaxBrakeTorque = 1000;
  float TargetSpeedIfBrakingGround = 20;  // km/h a car is slowed to on braking ground
  float BrakingSpeedOneWheelTime = 2;
};
