#pragma once
// The physical body of a drivable car: what its template is built from beside CarConfig.
// Authored in the car's content file next to its CarConfig; read by the kit's car model.

struct CarBody {
  float Mass = 1200;                // kg
  float Length = 4.3f;              // m, collision box
  float Width = 1.8f;               // m, collision box
  float WheelBase = 2.6f;           // m, front to rear axle
  float TrackWidth = 1.55f;         // m, left to right wheel
  float CenterOfMassHeight = 0.5f;  // m above the ground, for weight transfer
  float WeightFront = 0.5f;         // share of the weight on the front axle at rest, 0..1
  float WheelRadius = 0.33f;        // m
  float TyreGrip = 1.0f;            // peak friction coefficient of a tyre on asphalt
  float TyrePeakSlipAngle = 8;      // degrees of lateral slip at which grip peaks
  float TyreSlideGrip = 0.75f;      // share of the peak grip left in a full slide
  float DragArea = 0.75f;           // m², drag coefficient times frontal area
  float RollingResistance = 0.015f; // share of the weight that resists rolling
  float YawInertiaScale = 1.0f;     // scales the box's yaw inertia
};
