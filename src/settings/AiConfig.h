#pragma once
// Tuning of the computer drivers of one regime, embedded in RegimeSettings (m_AiConfog).

namespace GameBalance {

struct AiConfig {
  float MaxSpeed = 160;                       // km/h when the way ahead is straight
  float MinSpeed = 30;                        // km/h at the sharpest angle to the target point
  float AccelSensitivity = 1;                 // throttle per km/h below the target speed
  float BrakeSensitivity = 1;                 // braking per km/h above the target speed
  float ReverceWaitTime = 2;                  // s standing still with throttle before reversing
  float ReverceTime = 2;                      // s of reversing
  float BetweenReverceTimeForReset = 6;       // stuck again within this many s: reset instead
  float OffsetToFirstTargetPoint = 5;         // m ahead along the route
  float SpeedFactorToFirstTargetPoint = -0.7f;  // m added per m/s of speed
  float OffsetToSecondTargetPoint = 11;       // m ahead along the route
  float SpeedFactorToSecondTargetPoint = 0.6f;  // m added per m/s of speed
  float LookAngleSppedFactor = 30;            // degrees to the aim point at which speed is MinSpeed
  float SetSteerAngleSensitivity = 5;         // rate per s of the steering input
};

}  // namespace GameBalance
