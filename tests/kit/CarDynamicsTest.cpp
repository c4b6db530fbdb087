/*
 * Exercises the driving model without engine objects: a flat test track owns the physics world and
 * the car, and tests advance it by single steps or by a callback that supplies the input for each
 * step. Steering, pedals, wheels and gearbox are each checked on their own first, then whole
 * tunings are compared by how they drive. Wheel indices run front left, front right, rear left,
 * rear right throughout. A launch sets the car rolling at a given speed in m/s, hence the
 * divisions by 3.6.
 */
#include "HandlingFixture.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace handling;
using kit::CarInput;
using kit::CarRegimeTuning;
using kit::detail::CarDynamics;

// One row of the steering table: the regime settings, a speed in km/h and the multiplier expected
// from them.
struct MultiplierCase {
  bool enabled;
  float min, max, maxSpeed, speedKmh, expected;
};

// The multiplier is 1 - speed / maxSpeed, kept between min and max. At 100 of 250 km/h that gives
// 1 - 0.4 = 0.6, and at 300 it would be negative, so the lower bound 0.05 holds. A limit speed of
// zero must still give a usable number: the upper bound at standstill, the lower one when moving.
// A negative limit pushes the result above 1, so the upper bound applies.
TEST(CarSteering, MultiplierFollowsTheClampFormula) {
  const MultiplierCase cases[] = {
      {true, 0.05f, 1.0f, 250.0f, 0.0f, 1.0f},     {true, 0.05f, 1.0f, 250.0f, 100.0f, 0.6f},
      {true, 0.05f, 1.0f, 250.0f, 237.5f, 0.05f},  {true, 0.05f, 1.0f, 250.0f, 300.0f, 0.05f},
      {true, 0.2f, 0.8f, 100.0f, 0.0f, 0.8f},      {true, 0.2f, 0.8f, 100.0f, 50.0f, 0.5f},
      {true, 0.2f, 0.8f, 100.0f, 90.0f, 0.2f},     {false, 0.05f, 1.0f, 250.0f, 200.0f, 1.0f},
      {true, 0.1f, 1.0f, 0.0f, 0.0f, 1.0f},        {true, 0.1f, 1.0f, 0.0f, 5.0f, 0.1f},
      {true, 0.05f, 1.0f, -100.0f, 50.0f, 1.0f},
      // A lower bound above the upper one: the upper bound wins, at any speed.
      {true, 0.9f, 0.3f, 250.0f, 0.0f, 0.3f},      {true, 0.9f, 0.3f, 250.0f, 240.0f, 0.3f},
  };
  for (const MultiplierCase& c : cases) {
    CarRegimeTuning r;
    r.EnableSteerAngleMultiplier = c.enabled;
    r.MinSteerAngleMultiplier = c.min;
    r.MaxSteerAngleMultiplier = c.max;
    r.MaxSpeedForMinAngleMultiplier = c.maxSpeed;
    EXPECT_NEAR(CarDynamics::SteerMultiplier(r, c.speedKmh), c.expected, 1e-5f)
        << "at " << c.speedKmh << " km/h";
  }
}

TEST(CarSteering, AngleMovesAtTheRegimeRateInDegreesPerSecond) {
  CarRegimeTuning regime = DriftRegime();
  regime.SteerAngleChangeSpeed = 100.0f;
  FlatTrack track(SportConfig(), CarBody{}, regime);
  track.Step({1.0f, 0.0f, false});
  EXPECT_NEAR(track.car.SteerAngle(), 2.0f, 1e-4f);  // 100 °/s over one 0.02 s step
  // Five more steps of 2 degrees each, so 2 + 10 = 12.
  track.Drive(0.1f, [] { return CarInput{1.0f, 0.0f, false}; });
  EXPECT_NEAR(track.car.SteerAngle(), 12.0f, 1e-3f);
  track.Drive(1.0f, [] { return CarInput{1.0f, 0.0f, false}; });
  EXPECT_NEAR(track.car.SteerAngle(), SportConfig().MaxSteerAngle, 1e-3f);  // standing: x1
  // Reversing the input does not jump to the other side: the wheel comes back at the same rate, 10
  // degrees in 0.1 s.
  track.Drive(0.1f, [] { return CarInput{-1.0f, 0.0f, false}; });
  EXPECT_NEAR(track.car.SteerAngle(), SportConfig().MaxSteerAngle - 10.0f, 1e-3f);
}

TEST(CarSteering, HandBrakeSetsTheRegimeStiffnessOnTheRearWheelsOnly) {
  CarRegimeTuning regime = DriftRegime();
  regime.HandBrakeForwardStiffness = 0.3f;
  regime.HandBrakeSidewaysStiffness = 0.6f;
  FlatTrack track(SportConfig(), CarBody{}, regime);
  // A single step is enough for the hand brake to take effect, and a single step without it must
  // restore full stiffness, so the grip loss never outlasts the lever.
  track.Step({0.0f, 0.0f, true});
  const auto& w = track.car.Wheels();
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(w[i].ForwardStiffness, 1.0f);
    EXPECT_EQ(w[i].SidewaysStiffness, 1.0f);
  }
  for (std::size_t i : {2u, 3u}) {
    EXPECT_EQ(w[i].ForwardStiffness, 0.3f);
    EXPECT_EQ(w[i].SidewaysStiffness, 0.6f);
  }
  track.Step({0.0f, 0.0f, false});
  for (std::size_t i : {2u, 3u}) {
    EXPECT_EQ(w[i].ForwardStiffness, 1.0f);
    EXPECT_EQ(w[i].SidewaysStiffness, 1.0f);
  }
}

TEST(CarPedals, BrakePedalReversesFromStandstillAndThrottleBrakesTheReverse) {
  FlatTrack track;
  // From standstill the brake pedal has nothing to slow down, so holding it selects reverse and
  // backs the car up.
  track.Drive(2.0f, [] { return CarInput{0.0f, -1.0f, false}; });
  EXPECT_EQ(track.car.Gear(), -1);
  EXPECT_LT(track.car.ForwardSpeed(), -2.0f);

  track.Step({0.0f, 1.0f, false});
  EXPECT_GT(track.car.Brake(), 0.0f);  // still rolling backward: the pedal brakes
  EXPECT_EQ(track.car.Throttle(), 0.0f);
  // Three seconds cover the whole change of direction: braking to a stop, leaving reverse and
  // pulling away forward.
  track.Drive(3.0f, [] { return CarInput{0.0f, 1.0f, false}; });
  EXPECT_GE(track.car.Gear(), 1);
  EXPECT_GT(track.car.ForwardSpeed(), 5.0f);
}

TEST(CarPedals, HandBrakeLocksTheRearWheelsAndStopsTheCar) {
  FlatTrack track;
  track.Drive(0.1f, [] { return CarInput{}; });
  track.Launch(15.0f);
  track.Step({0.0f, 0.0f, true});
  const auto& w = track.car.Wheels();
  EXPECT_EQ(w[2].AngularVelocity, 0.0f);
  // A slip of -1 is a locked wheel: its surface stands still while the ground passes at full
  // speed.
  EXPECT_EQ(w[2].ForwardSlip, -1.0f);
  EXPECT_TRUE(w[3].Sliding);
  // At 15 m/s a wheel of 0.33 m radius turns at about 45 rad/s, so 30 leaves room for the slowing
  // car but not for a locked wheel.
  EXPECT_GT(w[0].AngularVelocity, 30.0f);  // the fronts roll on
  track.Drive(10.0f, [] { return CarInput{0.0f, 0.0f, true}; });
  EXPECT_LT(track.car.CurrentSpeed(), 0.2f);
}

// Repeats the same start for each drive type. The largest slip over the run is kept, because a
// wheel may grip again before the second is over.
TEST(CarWheels, FullThrottleFromStandstillSpinsTheDrivenWheelsOfAPowerfulCar) {
  struct Case {
    DriveType drive;
    std::vector<std::size_t> driven;
  };
  const Case cases[] = {{DriveType::RWD, {2, 3}}, {DriveType::FWD, {0, 1}},
                        {DriveType::AWD, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    CarConfig config = SportConfig();
    config.DriveType = c.drive;
    config.MaxMotorTorque = 600;  // far more than the tyres hold in first gear
    FlatTrack track(config);
    float maxSlip[4] = {0, 0, 0, 0};
    track.Drive(1.0f, [&] {
      for (std::size_t i = 0; i < 4; ++i)
        maxSlip[i] = std::max(maxSlip[i], track.car.Wheels()[i].ForwardSlip);
      return CarInput{0.0f, 1.0f, false};
    });
    for (std::size_t i = 0; i < 4; ++i) {
      const bool driven = std::find(c.driven.begin(), c.driven.end(), i) != c.driven.end();
      EXPECT_EQ(track.car.Wheels()[i].IsDriven, driven);
      // Four-wheel drive is left out of the slip check: the torque is shared by twice as many
      // tyres, so strong wheelspin is not demanded of it.
      if (driven && c.drive != DriveType::AWD) {
        EXPECT_GT(maxSlip[i], 0.5f) << "wheel " << i;
      }
      if (!driven) {
        EXPECT_LT(maxSlip[i], 0.15f) << "wheel " << i;
      }
    }
    // The engine revs high while the wheels spin, but the car itself is slow. Shifting up on those
    // revs would be wrong, so the box has to stay in first.
    EXPECT_EQ(track.car.Gear(), 1) << "no shift while the wheels spin";
  }
}

TEST(CarWheels, GroundLayersBrakeTheCarTowardTheTargetSpeed) {
  struct Case {
    physics::LayerMask mask;
    bool slows;
  };
  // The ground is on layer 12 in both runs. Only the first mask contains that layer, so the second
  // run shows that the surface alone does not slow the car.
  for (const Case c : {Case{physics::MaskOf(12), true}, Case{physics::MaskOf(13), false}}) {
    CarRegimeTuning regime = DriftRegime();
    regime.BrakingGroundMask = c.mask;
    FlatTrack track(SportConfig(), CarBody{}, regime);
    physics::Body ground = track.world.CreateBody({.type = physics::BodyType::Static});
    physics::PolygonShape sand;
    sand.points = {{-50, -1450}, {50, -1450}, {50, 1400}, {-50, 1400}};
    track.world.AddPolygon(ground, sand, {.layer = 12, .isSurface = true});
    track.Launch(100.0f / 3.6f);
    // Light throttle stays on, so the braking ground has to settle the car near its target speed
    // instead of simply bringing it to a stop.
    track.Drive(4.0f, [] { return CarInput{0.0f, 0.3f, false}; });
    EXPECT_EQ(track.car.Wheels()[0].GroundLayer, 12);
    const float kmh = track.car.CurrentSpeed() * 3.6f;
    if (c.slows) {
      EXPECT_LT(kmh, SportConfig().TargetSpeedIfBrakingGround + 8.0f);
      EXPECT_GT(kmh, SportConfig().TargetSpeedIfBrakingGround - 3.0f);
    } else {
      EXPECT_GT(kmh, 80.0f);
    }
  }
}

TEST(CarWheels, AGroundMapOrLookupReplacesThePhysicsSurfaces) {
  // Everything left of x = 0 is gravel (layer 5): only the left wheels are on it. Told once by
  // a track's ground map, once by a lookup function.
  kit::TrackData ground;
  ground.DefaultGroundLayer = "Road";
  ground.GroundAreas.push_back({"gravel", "Gravel", {{-100, -1600}, {-100, -1300}, {0, -1300}, {0, -1600}}});
  // The map gets a function that turns layer names into numbers: "Gravel" becomes 5 and any other
  // name, such as the default "Road", becomes 0.
  const auto map = std::make_shared<const kit::GroundMap>(
      ground, [](const std::string& name) { return name == "Gravel" ? 5 : 0; });
  for (const bool useMap : {true, false}) {
    SCOPED_TRACE(useMap ? "ground map" : "lookup");
    CarRegimeTuning regime = DriftRegime();
    regime.BrakingGroundMask = physics::MaskOf(5);
    FlatTrack track(SportConfig(), CarBody{}, regime);
    if (useMap)
      track.car.SetGroundMap(map);
    else
      track.car.SetGroundLookup([](const glm::vec3& p) { return p.x < 0.0f ? 5 : 0; });
    track.Launch(80.0f / 3.6f);
    // The ground under each wheel is found during a step, so one must run before the layers can be
    // read.
    track.Step({});
    const auto& w = track.car.Wheels();
    EXPECT_EQ(w[0].GroundLayer, 5);
    EXPECT_EQ(w[1].GroundLayer, 0);
    EXPECT_EQ(w[2].GroundLayer, 5);
    EXPECT_LT(w[0].GroundPoint.x, 0.0f);
    // Braking on one side pulls the car toward that side.
    track.Drive(1.0f, [] { return CarInput{}; });
    // Negative yaw rate is a turn to the left, toward the gravel.
    EXPECT_LT(track.car.YawRate(), -0.01f);
  }
}

TEST(CarDrivetrain, ShiftsUpAtTheThresholdAndDownWithoutHunting) {
  CarConfig config = SportConfig();
  kit::Drivetrain box(config);
  const float radius = 0.33f;
  // Wheels turning for 6600 rpm in first gear: one shift up.
  const float w1 = 6600.0f / (config.GearsRatio[0] * config.MainRatio) * 2.0f * 3.14159f / 60.0f;
  // Wheel speed is held fixed for 0.6 s. After the shift the same wheel speed means fewer engine
  // revs, so the box must settle in second and not climb on.
  for (int i = 0; i < 30; ++i) box.Update(w1, 1.0f, 0.0f, 0.02f);
  EXPECT_EQ(box.Gear(), 2);
  // Blocked while the wheels spin.
  kit::Drivetrain spinning(config);
  // The same wheel speed as above, but with a slip of 0.9 as third argument, which has to hold the
  // shift back for the whole second.
  for (int i = 0; i < 50; ++i) spinning.Update(w1, 1.0f, 0.9f, 0.02f);
  EXPECT_EQ(spinning.Gear(), 1);
  // Slow in second gear: back to first once the first gear stays under the up threshold.
  for (int i = 0; i < 100; ++i) box.Update(2.0f / radius, 0.0f, 0.0f, 0.02f);
  EXPECT_EQ(box.Gear(), 1);
  // The limiter cuts the drive; off throttle the engine brakes.
  EXPECT_EQ(box.WheelTorque(1.0f, w1 * 1.1f), 0.0f);
  EXPECT_LT(box.WheelTorque(0.0f, w1 * 0.5f), 0.0f);
}

TEST(CarDrivetrain, AConfigWithoutGearsStillDrives) {
  // The capture must exist before the track is built, since the note about the missing gears is
  // written while the car is being set up.
  engine::LogCapture log;
  FlatTrack track(CarConfig{});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "gears"));
  track.Drive(5.0f, [] { return CarInput{0.0f, 1.0f, false}; });
  EXPECT_GT(track.car.CurrentSpeed() * 3.6f, 60.0f);
}

TEST(CarModel, EachTuningDrivesDifferently) {
  struct Result {
    float to100 = 0.0f;
    float top = 0.0f;
  };
  // Drives a fresh track at full throttle for 40 s and returns the time to 100 km/h and the
  // highest speed seen. A time of 0 means 100 was never reached.
  auto measure = [](const CarConfig& config, const CarBody& body) {
    FlatTrack track(config, body);
    Result r;
    float t = 0.0f;
    track.Drive(40.0f, [&] {
      t += kDt;
      const float kmh = track.car.CurrentSpeed() * 3.6f;
      if (r.to100 == 0.0f && kmh >= 100.0f) r.to100 = t;
      r.top = std::max(r.top, kmh);
      return CarInput{0.0f, 1.0f, false};
    });
    return r;
  };
  CarConfig weak = SportConfig();
  weak.MaxMotorTorque = 130;
  CarBody heavy;
  heavy.Mass = 1700;
  // Mass mostly costs acceleration while drag area limits the top speed, so the heavy body is
  // expected to lose on both counts.
  heavy.DragArea = 0.95f;
  const Result sport = measure(SportConfig(), CarBody{});
  const Result slow = measure(weak, CarBody{});
  const Result truck = measure(SportConfig(), heavy);
  // This also proves that the weaker car reached 100 km/h: had it not, its time would be 0 and the
  // comparison would fail.
  EXPECT_LT(sport.to100, slow.to100);
  EXPECT_LT(sport.to100, truck.to100);
  EXPECT_GT(sport.top, truck.top + 5.0f);
  EXPECT_GT(sport.top, slow.top + 5.0f);
}

}  // namespace

#include "platform/kit/detail/car/FastMath.h"

namespace {

TEST(CarMath, FastAtan2MatchesTheLibraryAllAround) {
  float worst = 0.0f;
  // Quarter-degree steps from -180 to 180 degrees, each at three radii, because the result must
  // depend on direction and not on length.
  for (int i = -720; i <= 720; ++i) {
    const float a = float(i) * 0.25f * 3.14159265f / 180.0f;
    for (float r : {1e-3f, 1.0f, 250.0f}) {
      const float y = r * std::sin(a), x = r * std::cos(a);
      // The remainder wraps the difference into one turn. At the seam one function may return pi
      // and the other -pi, which is the same direction, and a plain subtraction would report an
      // error of 2 pi.
      worst = std::max(worst, std::abs(std::remainder(kit::detail::FastAtan2(y, x) - std::atan2(y, x),
                                                      2.0f * 3.14159265f)));
    }
  }
  EXPECT_LT(worst, 2e-5f);
  EXPECT_EQ(kit::detail::FastAtan2(0.0f, 0.0f), 0.0f);
}

}  // namespace

namespace {

TEST(CarModel, AParkedCarSleepsAndWakesOnThePedal) {
  handling::FlatTrack track;
  track.Drive(2.0f, [] { return kit::CarInput{0.5f, 0.0f, true}; });  // steering, hand brake on
  // The body may fall asleep although steering is being held, but the steering angle must still
  // arrive at half of its maximum.
  EXPECT_FALSE(track.Body().IsAwake());
  EXPECT_NEAR(track.car.SteerAngle(), 0.5f * handling::SportConfig().MaxSteerAngle, 1e-3f);
  track.Drive(1.0f, [] { return kit::CarInput{0.0f, 1.0f, false}; });
  EXPECT_TRUE(track.Body().IsAwake());
  EXPECT_GT(track.car.CurrentSpeed(), 3.0f);
}

}  // namespace

namespace {

// Full throttle in a fast bend: without assists a rear-driven car swings its tail round; with
// them it stays on its line, and the hand brake still slides it.
TEST(CarModel, RaceAssistsKeepAFastBendOnItsLine) {
  // Returns the largest angle between the car's heading and its direction of travel over three
  // seconds, in absolute value so that a slide to either side counts.
  auto bend = [](bool assists) {
    kit::CarRegimeTuning regime = handling::DriftRegime();
    regime.RaceAssists = assists;
    handling::FlatTrack track(handling::SportConfig(), CarBody{}, regime);
    // A few steps without input let the car settle before it is set to 120 km/h, about 33.3 m/s.
    track.Drive(0.1f, [] { return kit::CarInput{}; });
    track.Launch(120.0f / 3.6f);
    float peak = 0.0f;
    track.Drive(3.0f, [&] {
      peak = std::max(peak, std::abs(track.car.VelocityAngle()));
      return kit::CarInput{0.3f, 1.0f, false};
    });
    return peak;
  };
  EXPECT_GT(bend(false), 40.0f);
  EXPECT_LT(bend(true), 15.0f);

  // A pull of the hand brake asks for a slide: the assists wait until the car is straight.
  kit::CarRegimeTuning regime = handling::DriftRegime();
  // The assists are on here, yet the drift has to pass the same limits as in the regime without
  // them: more than 20 degrees, held for at least 2.
  regime.RaceAssists = true;
  handling::FlatTrack track(handling::SportConfig(), CarBody{}, regime);
  const handling::DriftRun run = handling::HandBrakeDrift(track);
  EXPECT_GT(run.peak, 20.0f);
  EXPECT_GE(run.longestHeld, 2.0f);
}

}  // namespace
