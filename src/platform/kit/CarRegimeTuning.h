#pragma once
// The regime's steering and hand-brake fields the car is driven by, with the regime's own
// defaults, plus the layers of ground that brake a car and whether the regime races (traction
// assists) or drifts. The CarController copies these from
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

  // Traction and stability control: the driven wheels never spin past their grip and the car
  // turns no faster than its tyres can carry it, so full throttle in a bend does not swing the
  // tail round. A pull of the hand brake asks for a slide: the assists stand back until the car
  // runs straight again. On in racing regimes, off in the drift regime, where power-on slides
  // are the point.
  bool RaceAssists = false;

  physics::LayerMask BrakingGroundMask = 0;      // ground that slows a car down
  int RoadLayer = 0;                             // ground under a wheel that stands on no surface
};

}  // namespace kit
