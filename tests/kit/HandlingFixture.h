#pragma once
// A flat test track for the handling tests: a square of borders, far apart, and one car on
// its own Box2D body driven through the car model at the fixed step.

#include "platform/engine/AnimationCurve.h"
#include "platform/kit/detail/car/CarDynamics.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace handling {

inline constexpr float kDt = 0.02f;

// A sporty rear-driven car whose tuning the tests predict from.
inline CarConfig SportConfig() {
  CarConfig c;
  c.MaxSteerAngle = 32;
  c.DriveType = DriveType::RWD;
  c.MaxMotorTorque = 200;
  c.MotorTorqueFromRpmCurve =
      engine::AnimationCurve::Smooth({{0, 0.55f}, {2500, 0.85f}, {4500, 1.0f}, {7000, 0.82f}});
  c.MaxRPM = 7000;
  c.MinRPM = 900;
  c.RpmToNextGear = 6500;
  c.RpmToPrevGear = 3500;
  c.GearsRatio = {3.3f, 2.1f, 1.5f, 1.15f, 0.92f};
  c.MainRatio = 3.9f;
  c.ReversGearRatio = 3.2f;
  c.MaxBrakeTorque = 1200;
  return c;
}

inline kit::CarRegimeTuning DriftRegime() {
  kit::CarRegimeTuning r;
  r.SteerAngleChangeSpeed = 150;
  r.MinSpeedForSteerHelp = 20;
  return r;
}

// Top speed from the tuning alone: the automatic box shifts up while a gear reaches
// RpmToNextGear with drive to spare; in the last gear reached the car runs until drag and
// rolling resistance eat the drive, or until the limiter.
inline float PredictTopSpeed(const CarConfig& c, const CarBody& b) {
  const float weight = b.Mass * 9.81f;
  auto resist = [&](float v) { return 0.5f * 1.225f * b.DragArea * v * v + b.RollingResistance * weight; };
  auto rpmAt = [&](float v, std::size_t gear) {
    return v / b.WheelRadius * c.GearsRatio[gear] * c.MainRatio * 60.0f / (2.0f * 3.14159265f);
  };
  auto drive = [&](float v, std::size_t gear) {
    const float rpm = rpmAt(v, gear);
    if (rpm >= c.MaxRPM) return 0.0f;
    return c.MaxMotorTorque * c.MotorTorqueFromRpmCurve.Evaluate(rpm) * c.GearsRatio[gear] *
           c.MainRatio / b.WheelRadius;
  };
  std::size_t gear = 0;
  while (gear + 1 < c.GearsRatio.size()) {
    const float vShift = c.RpmToNextGear / (c.GearsRatio[gear] * c.MainRatio * 60.0f / (2.0f * 3.14159265f)) * b.WheelRadius;
    if (drive(vShift, gear) <= resist(vShift)) break;
    ++gear;
  }
  float top = 0.0f;
  for (float v = 0.5f; v < 150.0f; v += 0.01f) {
    if (drive(v, gear) < resist(v)) break;
    top = v;
  }
  return top;
}

class FlatTrack {
 public:
  explicit FlatTrack(const CarConfig& config = SportConfig(), const CarBody& body = CarBody{},
                     const kit::CarRegimeTuning& regime = DriftRegime(), float halfSize = 1500.0f)
      : car(config, body, regime) {
    physics::Body borders = world.CreateBody({.type = physics::BodyType::Static});
    physics::ChainShape loop;
    loop.points = {{-halfSize, -halfSize}, {halfSize, -halfSize}, {halfSize, halfSize},
                   {-halfSize, halfSize}};
    loop.loop = true;
    world.AddChain(borders, loop, {.layer = 8});
    // The car starts at the bottom, facing +y (world +z).
    car.CreateBody(world, {.position = {0.0f, -halfSize + 20.0f}}, 1);
  }

  physics::Body Body() const { return car.Body(); }

  void Step(const kit::CarInput& input) {
    car.SetInput(input);
    car.Step(kDt);
    world.Step(kDt);
  }
  // Drives for a time with a controller that picks the input each step.
  void Drive(float seconds, const std::function<kit::CarInput()>& control) {
    const int steps = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < steps; ++i) Step(control());
  }
  void Launch(float speed) {
    physics::Body b = Body();
    b.SetVelocity(b.Forward() * speed);
  }

  physics::PhysicsWorld world;
  kit::detail::CarDynamics car;
};

// A hand-brake turn at 60 km/h to the right, then a small controller that counter-steers
// against the slide (more the further it goes past 35°) and keeps the rear wheels spinning
// with throttle, for five seconds.
struct DriftRun {
  float peak = 0.0f;          // largest drift angle, degrees
  float longestHeld = 0.0f;   // longest time above 20°, seconds
  float mostCounterSteer = 0.0f;  // most negative steering angle, degrees
  float endSpeedKmh = 0.0f;
};

inline DriftRun HandBrakeDrift(FlatTrack& track) {
  DriftRun run;
  track.Drive(0.2f, [] { return kit::CarInput{}; });
  track.Launch(60.0f / 3.6f);
  track.Drive(0.6f, [] { return kit::CarInput{1.0f, 0.4f, true}; });
  // Positive when the tail is out to the left in this turn to the right.
  auto drift = [&] { return -track.car.VelocityAngle(); };
  float held = 0.0f, previous = drift();
  const float target = 35.0f;
  track.Drive(5.0f, [&] {
    const float d = drift();
    const float rate = (d - previous) / kDt;
    previous = d;
    run.peak = std::max(run.peak, d);
    run.mostCounterSteer = std::min(run.mostCounterSteer, track.car.SteerAngle());
    held = d > 20.0f ? held + kDt : 0.0f;
    run.longestHeld = std::max(run.longestHeld, held);
    const float error = d - target;
    const float steer = std::clamp(-0.3f - 0.04f * error - 0.012f * rate, -1.0f, 1.0f);
    const float throttle = std::clamp(0.8f - 0.03f * error - 0.01f * rate, 0.2f, 1.0f);
    return kit::CarInput{steer, throttle, false};
  });
  run.endSpeedKmh = track.car.CurrentSpeed() * 3.6f;
  return run;
}

}  // namespace handling
