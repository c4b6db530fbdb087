#pragma once
// The regime's steering and hand-brake fields the car is driven by, with the regime's own
// defaults, plus the layers of ground that brake a car. The CarController copies these from
// the regime in force when it is created; tests fill them directly.

#include "platform/physics/Layers.h"

namespace kit {

struct CarRegimeTuning {
  bool EnableSteerAngleMultiplier = true;
  float MinSteerAngleMultiplier = 0.05f;
  float MaxSteerAngleMultiplier = 1.0f;
  float MaxSpeedForMinAngleMultiplier = 250.0f;  // km/h
  // Degrees per second of front-wheel angle: how fast the steering follows its target.
  float SteerAngleChangeSpeed = 1.0f;
  float MinSpeedForSteerHelp = 20.0f;            // km/h
  float HelpSteerPower = 0.8f;                   // 0..1
  float OppositeAngularVelocityHelpPower = 0.1f;
  float PositiveAngularVelocityHelpPower = 0.1f;
  float MaxAngularVelocityHelpAngle = 90.0f;     // degrees of drift angle
  float AngularVelucityInMaxAngle = 0.5f;        // rad/s allowed at that drift angle
  float AngularVelucityInMinAngle = 4.0f;        // rad/s allowed when not drifting
  float HandBrakeForwardStiffness = 0.5f;
  float HandBrakeSidewaysStiffness = 0.5f;

  physics::LayerMask BrakingGroundMask = 0;      // ground that slows a car down
  int RoadLayer = 0;                             // ground under a wheel that stands on no surface
};

}  // namespace kit
