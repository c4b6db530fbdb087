/*
 * Runs a complete car inside an engine world: each test builds objects, feeds pedal and steering
 * input, advances frames and reads back the transform, the physics body or the events raised. The
 * fixture supplies the world, a car on the drift regime and a wall, so most tests differ only in
 * input and in what listens. Inputs stay in force between frames, which is why a single call can
 * drive a car for seconds. The shipped-car tests leave the world out and run the same tuning data
 * on a flat test track, after opening a context of their own for the settings.
 */
#include "HandlingFixture.h"
#include "engine/EngineFixture.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/kit/CarController.h"
#include "platform/kit/CarEffects.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/Wheel.h"
#include "platform/kit/detail/car/CarDynamics.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "settings/AssetDatabase.h"
#include "settings/B.h"
#include "settings/C.h"
#include "settings/CarPreset.h"
#include "settings/LayerSettings.h"
#include "settings/RegimeSettings.h"
#include "common/PhysicsLayers.h"
#include "platform/kit/data/WorldLoading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using kit::CarController;
using kit::WheelPosition;

// Gives each test a fresh world with helpers for time, a car and an obstacle. Distances on the
// ground are measured in x and z, with +z straight ahead of an unrotated car.
class CarScene : public enginetest::EngineTest {
 protected:
  // Turns seconds into steps of 0.02 s. Adding 0.5 before the cast rounds to the nearest step, so
  // 0.5 s gives 25 frames even if the division lands just under a whole number.
  void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }

  CarController& MakeCar(const std::string& name = "car", glm::vec3 at = glm::vec3(0.0f)) {
    engine::GameObject& go = world.CreateObject(name);
    go.SetLayer(8);
    // The object is placed before the car component is added, so the component finds its transform
    // already at the starting point.
    go.transform().SetPosition(at);
    auto& car = go.AddComponent<CarController>(handling::SportConfig(), CarBody{});
    // Replaces whatever regime the new car picked up by itself, so tests built on this helper do
    // not depend on the shipped default.
    car.SetRegime(handling::DriftRegime());
    return car;
  }

  engine::GameObject& Wall(float z) {
    engine::GameObject& go = world.CreateObject("wall");
    go.SetLayer(9);
    auto& chain = go.AddComponent<physics::ChainCollider>();
    // The collider works in the ground plane: the second coordinate of each point is world z, so
    // the wall runs across the car's path from x = -50 to 50.
    chain.points = {{-50.0f, z}, {50.0f, z}};
    chain.Refresh();
    return go;
  }
};

TEST_F(CarScene, TheCarBuildsItsBodyColliderAndWheels) {
  CarController& car = MakeCar();
  physics::Rigidbody* rb = car.RB();
  ASSERT_NE(rb, nullptr);
  EXPECT_NEAR(rb->mass(), CarBody{}.Mass, 1e-3f);
  EXPECT_TRUE(rb->continuous());
  EXPECT_NE(car.GetComponent<physics::BoxCollider>(), nullptr);
  for (int i = 0; i < 4; ++i) {
    kit::Wheel* w = car.GetWheel(static_cast<WheelPosition>(i));
    ASSERT_NE(w, nullptr);
    // The wheels must hang directly under the car object, so their local positions are offsets
    // from the car and they move with it.
    EXPECT_EQ(&w->transform().parent()->gameObject(), &car.gameObject());
  }
  const glm::vec3 fl = car.GetWheel(WheelPosition::FrontLeft)->transform().localPosition();
  EXPECT_LT(fl.x, 0.0f);  // left
  EXPECT_GT(fl.z, 0.0f);  // front
  EXPECT_EQ(car.CurrentSpeed(), 0.0f);
}

TEST_F(CarScene, UpdateControlsDrivesTheCarAndItsTransform) {
  CarController& car = MakeCar();
  // One call is enough: the car keeps these inputs on every following frame until another call
  // changes them.
  car.UpdateControls(0.0f, 1.0f, false);
  Seconds(3.0f);
  EXPECT_GT(car.CurrentSpeedKmh(), 50.0f);
  EXPECT_GT(car.transform().position().z, 20.0f);  // forward is +z
  EXPECT_NEAR(car.transform().position().x, 0.0f, 0.1f);
  EXPECT_NEAR(car.VelocityAngle(), 0.0f, 0.5f);
  EXPECT_GE(car.CurrentGear(), 2);
  EXPECT_GT(car.EngineRPM(), 1000.0f);
  // Steering right turns the car toward +x.
  car.UpdateControls(1.0f, 0.3f, false);
  Seconds(1.0f);
  EXPECT_GT(car.transform().forward().x, 0.2f);
  EXPECT_GT(car.SteerAngle(), 0.0f);
}

TEST_F(CarScene, InputsThatAreNotNumbersReadAsNone) {
  CarController& car = MakeCar();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Not-a-number and infinity have no meaningful clamped value, so both axes read as 0, while
  // finite input beyond the range is clamped: 3 becomes 1 and -7 becomes -1.
  car.UpdateControls(nan, std::numeric_limits<float>::infinity(), false);
  EXPECT_EQ(car.Horizontal(), 0.0f);
  EXPECT_EQ(car.Vertical(), 0.0f);
  car.UpdateControls(3.0f, -7.0f, true);
  EXPECT_EQ(car.Horizontal(), 1.0f);
  EXPECT_EQ(car.Vertical(), -1.0f);
  Seconds(0.5f);
  // A single bad number reaching the physics would spread into the position, so the position must
  // still be finite after half a second of driving.
  EXPECT_TRUE(std::isfinite(car.transform().position().x));
}

TEST_F(CarScene, PlacingTheCarMovesItsBody) {
  CarController& car = MakeCar();
  // A yaw of a quarter turn points the nose from +z to +x. The body has to follow both position
  // and rotation, otherwise the car would drive off from the origin or along z.
  car.transform().SetPositionAndRotation({10.0f, 0.0f, -5.0f},
                                         physics::YawRotation(0.5f * physics::kPi));
  car.UpdateControls(0.0f, 1.0f, false);
  Seconds(1.0f);
  EXPECT_GT(car.transform().position().x, 12.0f);  // drove off toward +x from the new place
  EXPECT_NEAR(car.transform().position().z, -5.0f, 0.2f);
}

// An on-screen control whose state the test sets by hand. The in-use flag decides whether its
// other values count at all.
class Panel final : public engine::Component, public kit::IUserControl {
 public:
  bool inUse = false;
  float h = 0.0f, v = 0.0f;
  bool handBrake = false;
  bool ControlInUse() const override { return inUse; }
  float GetHorizontalAxis() const override { return h; }
  float GetVerticalAxis() const override { return v; }
  bool GetHandBrake() const override { return handBrake; }
};

TEST_F(CarScene, UserControlFeedsTheAxesOrThePanelInUse) {
  CarController& car = MakeCar();
  auto& user = car.gameObject().AddComponent<kit::UserControl>();
  world.input().SetAxisOverride("Vertical", 1.0f);
  world.input().SetAxisOverride("Horizontal", -0.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(car.Vertical(), 1.0f);
  EXPECT_FLOAT_EQ(car.Horizontal(), -0.5f);
  EXPECT_FALSE(car.Brake());
  world.input().SetButton("Jump", true);
  Frames(1);
  EXPECT_TRUE(car.Brake());
  world.input().SetButton("Jump", false);

  engine::GameObject& ui = world.CreateObject("arrows");
  Panel& panel = ui.AddComponent<Panel>();
  // The input component holds a plain pointer to the panel, so the object carrying the panel has
  // to stay alive while it is set.
  user.CurrentUIControl = &panel;
  panel.h = 0.8f;
  panel.v = -1.0f;
  Frames(1);
  EXPECT_FLOAT_EQ(car.Horizontal(), -0.5f);  // not touched: the axes still drive
  panel.inUse = true;
  panel.handBrake = true;
  Frames(1);
  EXPECT_FLOAT_EQ(car.Horizontal(), 0.8f);
  EXPECT_FLOAT_EQ(car.Vertical(), -1.0f);
  EXPECT_TRUE(car.Brake());

  // Disabled, the player's input leaves the car to another driver.
  user.SetEnabled(false);
  car.UpdateControls(0.25f, 0.5f, false);
  Frames(1);
  EXPECT_FLOAT_EQ(car.Horizontal(), 0.25f);
  EXPECT_FLOAT_EQ(car.Vertical(), 0.5f);
}

// Covers both ways to choose the reset pose: without a source the car stays where it is, with one
// it jumps to the pose returned. Either way it is stopped and the event is raised once per reset.
TEST_F(CarScene, ResetPutsTheCarOnItsResetPointStopped) {
  CarController& car = MakeCar();
  int resets = 0;
  engine::Subscription sub = car.OnResetPosition->Subscribe([&] { ++resets; });
  car.UpdateControls(0.5f, 1.0f, false);
  Seconds(2.0f);
  ASSERT_GT(car.CurrentSpeed(), 5.0f);

  car.ResetPosition();  // no source: where it stands, stopped
  const glm::vec3 here = car.transform().position();
  EXPECT_EQ(car.CurrentSpeed(), 0.0f);
  EXPECT_EQ(car.CurrentGear(), 1);
  EXPECT_EQ(resets, 1);

  car.SetResetPointSource([] {
    // Half a turn of yaw makes the car face -z, which the check on the forward vector relies on.
    return std::optional<kit::CarPose>(
        kit::CarPose{{100.0f, 0.0f, 50.0f}, physics::YawRotation(physics::kPi)});
  });
  car.ResetPosition();
  Frames(1);
  EXPECT_NEAR(car.transform().position().x, 100.0f, 0.05f);
  EXPECT_LT(car.transform().forward().z, -0.99f);
  EXPECT_GT(glm::distance(here, car.transform().position()), 50.0f);
  EXPECT_EQ(resets, 2);
}

TEST_F(CarScene, AResetTriggerPutsTheCarBack) {
  CarController& car = MakeCar();
  // The default pose stands in for a real track point, so touching the zone throws the car back to
  // its start.
  car.SetResetPointSource([] { return std::optional<kit::CarPose>(kit::CarPose{}); });
  engine::GameObject& zone = world.CreateObject("pit");
  zone.SetTag(GameBalance::C::ResetCarTriggerTag);
  zone.transform().SetPosition({0.0f, 0.0f, 30.0f});
  auto& box = zone.AddComponent<physics::BoxCollider>();
  box.size = {20.0f, 2.0f};
  // As a trigger the box reports the contact without blocking the car, so only the reset can hold
  // it back.
  box.isTrigger = true;
  box.Refresh();
  car.UpdateControls(0.0f, 1.0f, false);
  float furthest = 0.0f;
  // Full throttle for 250 frames, or 5 s. The largest z is recorded because the car may be sent
  // back more than once, and its final position would not show how far it got.
  for (int i = 0; i < 250; ++i) {
    Frames(1);
    furthest = std::max(furthest, car.transform().position().z);
  }
  EXPECT_LT(furthest, 31.5f);  // never got past the zone
}

// Writes down each effect call as text such as "slip 2", where the number is the wheel position.
// Fronts are 0 and 1, rears 2 and 3.
struct EffectsLog final : kit::ICarEffects {
  std::vector<std::string> lines;
  std::vector<float> impacts;
  void WheelSlipping(CarController&, kit::Wheel& w) override {
    lines.push_back("slip " + std::to_string(static_cast<int>(w.Position)));
  }
  void WheelStoppedSlipping(CarController&, kit::Wheel& w) override {
    lines.push_back("stop " + std::to_string(static_cast<int>(w.Position)));
  }
  void PlayCollisionSound(CarController&, const engine::Collision& c) override {
    // Keeps only the size of the relative velocity, which against a standing wall is the speed of
    // the car at impact.
    impacts.push_back(glm::length(c.relativeVelocity));
  }
  int Count(const std::string& what) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), what));
  }
};

TEST_F(CarScene, CollisionsReachTheEffectsWithTheImpactSpeed) {
  EffectsLog fx;
  kit::CarEffectsRegistration registration(fx);
  Wall(40.0f);
  CarController& car = MakeCar();
  int raised = 0;
  engine::Subscription sub =
      car.CollisionAction->Subscribe([&](CarController&, const engine::Collision&) { ++raised; });
  // Sets the body moving at 25 m/s without throttle. It needs about 1.6 s for the 40 m to the
  // wall, so 3 s leaves time for the hit.
  car.RB()->SetVelocity({0.0f, 0.0f, 25.0f});
  Seconds(3.0f);
  ASSERT_FALSE(fx.impacts.empty());
  // Only the first impact has a predictable speed: a little below 25 m/s after coasting. Later
  // touches, if the car bounces, may be much slower.
  EXPECT_GT(fx.impacts[0], 20.0f);
  EXPECT_LT(fx.impacts[0], 26.0f);
  // Each collision goes to the event and to the registered effects alike, so both counts must
  // match however many touches there were.
  EXPECT_EQ(raised, static_cast<int>(fx.impacts.size()));
  EXPECT_LT(car.transform().position().z, 40.0f);
}

TEST_F(CarScene, EffectsThatArriveAfterTheCarStillHearItsCollisions) {
  Wall(40.0f);
  CarController& car = MakeCar();
  Frames(2);  // the car has started
  EffectsLog fx;
  // Registration happens after the car is already running, so the car has to look up the effects
  // when something happens and cannot rely on what it found at its start.
  kit::CarEffectsRegistration registration(fx);
  car.RB()->SetVelocity({0.0f, 0.0f, 25.0f});
  Seconds(3.0f);
  EXPECT_FALSE(fx.impacts.empty());
}

TEST_F(CarScene, SlippingWheelsReachTheEffectsAndStopOnce) {
  EffectsLog fx;
  kit::CarEffectsRegistration registration(fx);
  CarController& car = MakeCar();
  car.RB()->SetVelocity({0.0f, 0.0f, 20.0f});
  car.UpdateControls(0.0f, 0.0f, true);  // locked rear wheels slide
  Seconds(0.5f);
  // Half a second is 25 frames. More than ten entries per rear wheel shows that slipping is
  // reported repeatedly while it lasts, unlike the stop, which comes once.
  EXPECT_GT(fx.Count("slip 2"), 10);
  EXPECT_GT(fx.Count("slip 3"), 10);
  EXPECT_EQ(fx.Count("slip 0"), 0);  // the fronts roll
  car.UpdateControls(0.0f, 0.0f, false);
  Seconds(0.5f);
  EXPECT_EQ(fx.Count("stop 2"), 1);
  EXPECT_EQ(fx.Count("stop 3"), 1);
}

TEST_F(CarScene, AManualBoxShiftsOnlyWhenAsked) {
  CarController& car = MakeCar();
  EXPECT_FALSE(car.ShiftUp());  // automatic
  CarConfig manual = handling::SportConfig();
  manual.AutomaticGearBox = false;
  // Swaps the tuning on a car that already exists, and the gearbox must obey the new manual
  // setting from then on.
  car.SetTuning(manual, CarBody{});
  car.UpdateControls(0.0f, 1.0f, false);
  Seconds(4.0f);
  EXPECT_EQ(car.CurrentGear(), 1);  // on the limiter, still in first
  const float limited = car.CurrentSpeed();
  EXPECT_TRUE(car.ShiftUp());
  EXPECT_EQ(car.CurrentGear(), 2);
  Seconds(2.0f);
  // Second gear lifts the speed cap that the limiter set in first, so the car gains at least
  // another 3 m/s in two seconds.
  EXPECT_GT(car.CurrentSpeed(), limited + 3.0f);
  EXPECT_TRUE(car.ShiftDown());
  // The box is back in first gear, and a request to go lower is refused.
  EXPECT_FALSE(car.ShiftDown());
}

TEST_F(CarScene, PaintIsKeptAndAnnounced) {
  CarController& car = MakeCar();
  // Painting goes through the interface, as a caller that knows nothing about cars would do it.
  // The car must store the color and raise its event exactly once.
  kit::ISetColor& paintable = car;
  int told = 0;
  engine::Subscription sub =
      car.ColorChanged->Subscribe([&](const GameBalance::CarColorPreset&) { ++told; });
  paintable.SetColor(GameBalance::CarColorPreset({0.7f, 0.0f, 0.0f, 1.0f}, 0.9f));
  ASSERT_TRUE(car.CurrentColor());
  EXPECT_FLOAT_EQ(car.CurrentColor()->Color().r, 0.7f);
  EXPECT_FLOAT_EQ(car.CurrentColor()->Smoothness(), 0.9f);
  EXPECT_EQ(told, 1);
}

TEST_F(CarScene, ACopyOfARunningCarKeepsItsTuningAndPaintButStartsAtRest) {
  CarController& car = MakeCar();
  car.SetColor(GameBalance::CarColorPreset({0.2f, 0.4f, 0.6f, 1.0f}, 0.5f));
  car.SetResetPointSource([] { return std::optional<kit::CarPose>(); });
  int resets = 0;
  engine::Subscription sub = car.OnResetPosition->Subscribe([&] { ++resets; });
  car.UpdateControls(0.3f, 1.0f, false);
  Seconds(1.0f);
  ASSERT_GT(car.CurrentSpeed(), 3.0f);

  // Copying a car in motion must separate settings from running state: tuning, regime and paint
  // come along, while inputs, body, dynamics and event subscribers belong to each car alone.
  CarController* copy = world.Instantiate(car);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->CarConfig.MaxMotorTorque, car.CarConfig.MaxMotorTorque);
  EXPECT_FLOAT_EQ(copy->Regime().HelpSteerPower, car.Regime().HelpSteerPower);
  ASSERT_TRUE(copy->CurrentColor());
  EXPECT_FLOAT_EQ(copy->CurrentColor()->Color().b, 0.6f);
  EXPECT_EQ(copy->Horizontal(), 0.0f);
  EXPECT_EQ(copy->Vertical(), 0.0f);
  EXPECT_NE(copy->RB(), car.RB());
  EXPECT_NE(copy->Dynamics(), car.Dynamics());
  EXPECT_FALSE(copy->OnResetPosition->HasSubscribers());
  Seconds(0.5f);
  // The original keeps its full throttle during this half second, so a copy sharing its inputs or
  // dynamics would pick up speed too.
  EXPECT_LT(copy->CurrentSpeed(), 0.5f);  // no throttle of its own
  EXPECT_EQ(resets, 0);
}

TEST_F(CarScene, CopiesOfACarTemplateDriveOnTheirOwn) {
  engine::GameObject& original = world.CreateObject("template");
  // The template is switched off before the component is added, so its tuning can be filled in
  // field by field before any copy goes to work.
  original.SetActive(false);
  auto& car = original.AddComponent<CarController>();
  car.CarConfig = handling::SportConfig();
  car.SetRegime(handling::DriftRegime());
  engine::GameObject& a = world.Instantiate(original, {0.0f, 0.0f, 0.0f}, physics::YawRotation(0.0f));
  engine::GameObject& b = world.Instantiate(original, {10.0f, 0.0f, 0.0f}, physics::YawRotation(0.0f));
  a.SetActive(true);
  b.SetActive(true);
  auto* ca = a.GetComponent<CarController>();
  auto* cb = b.GetComponent<CarController>();
  ca->UpdateControls(0.0f, 1.0f, false);
  Seconds(2.0f);
  EXPECT_GT(ca->CurrentSpeed(), 10.0f);
  EXPECT_EQ(cb->CurrentSpeed(), 0.0f);
  EXPECT_NE(ca->RB(), cb->RB());
  // Exactly four: a copy must not end up with both wheels taken from the template and a second set
  // it built for itself.
  EXPECT_EQ(a.GetComponentsInChildren<kit::Wheel>().size(), 4u);
}

TEST_F(CarScene, TheCarTakesTheRegimeInForceAndTheBrakingGround) {
  const GameBalance::RegimeSettings* regime = kit::WorldLoading::RegimeSettings();
  ASSERT_NE(regime, nullptr);  // the shipped default regime
  engine::GameObject& go = world.CreateObject("car");
  // Builds the car by hand because the fixture helper would overwrite the regime this test is
  // about.
  auto& car = go.AddComponent<CarController>(handling::SportConfig(), CarBody{});
  EXPECT_FLOAT_EQ(car.Regime().SteerAngleChangeSpeed, regime->SteerAngleChangeSpeed());
  EXPECT_FLOAT_EQ(car.Regime().HandBrakeForwardStiffness, regime->HandBrakeForwardStiffness());
  EXPECT_EQ(car.Regime().BrakingGroundMask, GameBalance::B::LayerSettings()->BrakingGroundMask().value);
  EXPECT_TRUE(physics::InMask(PhysicsLayers::Grass, car.Regime().BrakingGroundMask));
  EXPECT_EQ(car.Regime().RoadLayer, PhysicsLayers::Road);
  EXPECT_TRUE(car.Regime().RaceAssists);  // the shipped default is the race regime
}

// Every shipped car drives as its tuning says: it reaches the top speed its torque, gears,
// drag, rolling resistance and limiter predict, and no two cars are alike.
TEST(ContentCars, EachShippedCarReachesItsPredictedTopSpeedAndDrivesItsOwnWay) {
  // There is no fixture here, so the test opens its own context before asking for the settings.
  engine::GameContext context;
  engine::ContextScope scope(context);
  ASSERT_NE(GameBalance::B::Settings(), nullptr);
  const auto cars = GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>();
  ASSERT_GE(cars.size(), 3u);
  std::map<std::string, std::pair<float, float>> results;  // top km/h, 0-100 s
  for (const auto& preset : cars) {
    const CarConfig& config = preset->CarTemplate().config;
    const CarBody& body = preset->CarTemplate().body;
    handling::FlatTrack track(config, body);
    float top = 0.0f, to100 = 0.0f, t = 0.0f;
    track.Drive(70.0f, [&] {
      t += handling::kDt;
      const float kmh = track.car.CurrentSpeed() * 3.6f;
      // Zero means that 100 km/h was not reached yet, so only the first crossing is stored. A car
      // that never gets there keeps 0 and fails the check below.
      if (to100 == 0.0f && kmh >= 100.0f) to100 = t;
      top = std::max(top, kmh);
      return kit::CarInput{0.0f, 1.0f, false};
    });
    const float predicted = handling::PredictTopSpeed(config, body) * 3.6f;
    std::printf("%-10s top %.0f km/h (predicted %.0f), 0-100 in %.1f s\n", preset->CarCaption().c_str(),
                static_cast<double>(top), static_cast<double>(predicted), static_cast<double>(to100));
    // Allows a tenth either way: a car predicted at 200 km/h may top out between 180 and 220.
    EXPECT_NEAR(top, predicted, 0.1f * predicted) << preset->CarCaption();
    EXPECT_GT(to100, 0.0f) << preset->CarCaption();
    results[preset->CarCaption()] = {top, to100};
  }
  // Starting the inner loop one past the outer one compares each pair once and no car with itself.
  for (auto a = results.begin(); a != results.end(); ++a)
    for (auto b = std::next(a); b != results.end(); ++b) {
      // Two cars count as alike only if both figures are close. Tops of 200 and 201 km/h with 6.0
      // and 6.1 s match, but 6.0 and 6.3 s already tell them apart.
      const bool same = std::abs(a->second.first - b->second.first) < 2.0f &&
                        std::abs(a->second.second - b->second.second) < 0.2f;
      EXPECT_FALSE(same) << a->first << " and " << b->first << " drive alike";
    }
}

}  // namespace

namespace {

// With the shipped drift regime, every rear-driven shipped car holds a hand-brake drift.
TEST(ContentCars, RearDrivenCarsHoldADriftInTheShippedDriftRegime) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  ASSERT_NE(GameBalance::B::Settings(), nullptr);
  auto regime = GameBalance::AssetDatabase::Current().Find<GameBalance::RegimeSettings>("DriftRegime");
  ASSERT_TRUE(regime);
  // Has to come before the tuning is read, because the regime in force is looked up at the moment
  // of that call.
  kit::WorldLoading::SetRegimeForDebug(GameBalance::AssetRef<GameBalance::RegimeSettings>(regime));
  const kit::CarRegimeTuning tuning = CarController::RegimeInForce();
  EXPECT_FLOAT_EQ(tuning.SteerAngleChangeSpeed, regime->SteerAngleChangeSpeed());
  EXPECT_FALSE(tuning.RaceAssists);
  int rearDriven = 0;
  for (const auto& preset : GameBalance::AssetDatabase::Current().AllOf<GameBalance::CarPreset>()) {
    if (preset->CarTemplate().config.DriveType != DriveType::RWD) continue;
    ++rearDriven;
    handling::FlatTrack track(preset->CarTemplate().config, preset->CarTemplate().body, tuning);
    const handling::DriftRun run = handling::HandBrakeDrift(track);
    // The peak angle is bounded on both sides: up to 20 degrees is hardly a slide, and 80 or more
    // means the car has turned almost broadside.
    EXPECT_GT(run.peak, 20.0f) << preset->CarCaption();
    EXPECT_LT(run.peak, 80.0f) << preset->CarCaption();
    EXPECT_GE(run.longestHeld, 2.0f) << preset->CarCaption();
  }
  // Guards against an empty test: if no shipped car were rear-driven, the loop would skip
  // everything and still pass.
  EXPECT_GE(rearDriven, 2);
}

}  // namespace

#include "platform/kit/PositioningCar.h"

namespace {

TEST_F(CarScene, TheCarKnowsItsPositioning) {
  CarController& car = MakeCar();
  // The component is added only after the car was asked for it once, so an early empty answer must
  // not stick.
  EXPECT_EQ(car.PositioningCar(), nullptr);
  auto& positioning = car.gameObject().AddComponent<kit::PositioningCar>();
  EXPECT_EQ(car.PositioningCar(), &positioning);
}

}  // namespace
