#pragma once
// How a car's body leans and its engine sounds, as content tunes it per car (the optional
// "presentation" object of a car template). Defaults are the components' own.

struct CarPresentation {
  float MaxAngle = 10;                    // degrees of body roll either way
  float AngleVelocityMultiplier = 0.2f;   // roll per degree of drift angle, moving forward
  float RearAngleVelocityMultiplier = 0.4f;  // the same while sliding backward
  float MaxTiltOnSpeed = 60;              // km/h from which the full roll applies (divisor)
  float PitchOffset = 0.5f;               // engine pitch at rest; at MaxRPM it is 1 more
};
