// The car's body tilt, engine pitch and level shadow.

#include "PresentationFixture.h"

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/ShadowProjector.h"
#include "presentation/BodyTilt.h"
#include "presentation/CarSoundController.h"
#include "presentation/ProjectorStabilizationTransform.h"
#include "presentation/SkidSoundController.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace presentationtest {
namespace {

using engine::LogLevel;
using presentation::BodyTilt;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The tilt takes metres per second while the cases think in km/h, so 60 km/h goes in as about
// 16.67.
float Kmh(float kmh) { return kmh / 3.6f; }

TEST_F(PresentationTest, TiltFromDriftAngleAndSpeed) {
  auto& tilt = world.CreateObject("car").AddComponent<BodyTilt>();
  // The expected roll opposes the angle. At 60 km/h an angle of 20 gives -4; at 30 km/h, half of
  // MaxTiltOnSpeed, it gives -2; at 90 km/h it stays at -4 because the speed share stops at one.
  // An angle of 170 also gives -4, as a car sliding backwards leans by how far it is from straight
  // reverse, and 180 gives 0. At 80 and 90 degrees MaxAngle caps the roll at 10.
  struct Case {
    float speed;  // m/s
    float angle;  // degrees
    float roll;
    float maxAngle = 10;
    float maxTiltOnSpeed = 60;
  };
  // The later rows hold the edge cases: a car at 0.9 m/s stays level, and a NaN or infinite input
  // gives 0 instead of spreading into the body's rotation. A MaxAngle of -5 caps like 5, and a
  // MaxTiltOnSpeed of 0 or -60 gives the full -4 even at 30 km/h.
  const Case cases[] = {
      {Kmh(60), 20, -4},         {Kmh(90), 20, -4},          {Kmh(30), 20, -2},
      {Kmh(60), -20, 4},         {Kmh(60), 170, -4},         {Kmh(60), -170, 4},
      {Kmh(60), 90, -10},        {Kmh(60), -90, 10},         {Kmh(60), 180, 0},
      {0.9f, 45, 0},             {Kmh(60), kNaN, 0},         {Kmh(60), kInf, 0},
      {Kmh(60), 80, -10},        {Kmh(60), 80, -5, -5},      {Kmh(30), 20, -4, 10, 0},
      {Kmh(30), 20, -4, 10, -60}, {kNaN, 20, 0},
  };
  // One component serves every row, so both settings are written each time; otherwise a row's
  // MaxAngle of -5 would leak into the next.
  for (const Case& c : cases) {
    tilt.MaxAngle = c.maxAngle;
    tilt.MaxTiltOnSpeed = c.maxTiltOnSpeed;
    EXPECT_NEAR(tilt.RollFor(c.speed, c.angle), c.roll, 1e-4f)
        << c.speed * 3.6f << " km/h, " << c.angle << " degrees, MaxAngle " << c.maxAngle << ", MaxTiltOnSpeed "
        << c.maxTiltOnSpeed;
  }
}

// The result is the angle less 180, brought into [-180, 180): 170 gives -10, -170 gives -350 and
// so 10, and 0 lands on -180, the end that belongs to the range. Infinity has no remainder and
// comes back as NaN, which RollFor must then turn into 0.
TEST(WrapRearAngle, WrapsIntoTheHalfOpenRangeWithoutLooping) {
  EXPECT_FLOAT_EQ(presentation::WrapRearAngle(170), -10);
  EXPECT_FLOAT_EQ(presentation::WrapRearAngle(-170), 10);
  EXPECT_FLOAT_EQ(presentation::WrapRearAngle(180), 0);
  EXPECT_FLOAT_EQ(presentation::WrapRearAngle(0), -180);
  EXPECT_FLOAT_EQ(presentation::WrapRearAngle(3600 + 170), -10);
  EXPECT_TRUE(std::isnan(presentation::WrapRearAngle(kInf)));
}

// The fixture adds only a CarController, so the tilt, the engine sound and the shadow found here
// must have been put on the car by the end of its first frame.
TEST_F(PresentationTest, ARaceCarGetsItsTiltEngineAndShadowAndRollsItsBody) {
  Effects();
  kit::CarController& car = Car("CoupeCar");
  Frames(1);
  auto* tilt = car.GetComponent<BodyTilt>();
  ASSERT_NE(tilt, nullptr);
  ASSERT_TRUE(tilt->Body);
  EXPECT_EQ(tilt->Body->name(), kit::CarController::kBodyName);
  ASSERT_NE(car.GetComponent<presentation::CarSoundController>(), nullptr);
  ASSERT_NE(car.transform().Find(scenes::RaceCarDresser::kShadowName), nullptr);
  // Get it going, then throw it sideways: the body leans by the tilt's angle about the forward
  // axis.
  car.UpdateControls(0.0f, 1.0f, false);
  Seconds(3.0f);
  car.UpdateControls(1.0f, 1.0f, true);
  Seconds(0.6f);
  EXPECT_GT(car.CurrentSpeed(), 1.0f);
  // A body that never leaned would match a zero angle below, so the lean has to be real first.
  EXPECT_GT(std::abs(tilt->Angle), 0.5f);
  const glm::quat expected = glm::angleAxis(glm::radians(tilt->Angle), glm::vec3(0, 0, 1));
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_NEAR(std::abs(glm::dot(tilt->Body->transform().localRotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(PresentationTest, ASlidingCarSquealsOnTheRoadAndFallsSilentWhenItGrips) {
  Effects();
  kit::CarController& car = Car("car");
  Frames(1);
  auto* skid = car.GetComponent<presentation::SkidSoundController>();
  ASSERT_NE(skid, nullptr);
  ASSERT_TRUE(skid->AsphaltSource && skid->GroundSource);
  EXPECT_FALSE(skid->AsphaltSource->isPlaying());
  car.UpdateControls(0.0f, 1.0f, false);
  Seconds(3.0f);
  car.UpdateControls(1.0f, 1.0f, true);  // thrown sideways on the flat (no ground layer): road
  bool squealed = false;
  // The squeal needs to be heard in just one of these 40 frames (0.8 s), so it is collected across
  // them, while the ground source must be silent in each one.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    squealed = squealed || (skid->AsphaltSource->isPlaying() && skid->AsphaltSource->volume() > 0.1f);
    EXPECT_FALSE(skid->GroundSource->isPlaying());
  }
  EXPECT_TRUE(squealed);
  car.UpdateControls(0.0f, 0.0f, false);
  Seconds(8.0f);  // rolled to a stop
  EXPECT_FALSE(skid->AsphaltSource->isPlaying());
}

TEST_F(PresentationTest, EnginePitchRisesWithRevolutions) {
  Effects();
  kit::CarController& car = Car("car");
  Frames(1);
  auto* sound = car.GetComponent<presentation::CarSoundController>();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->EngineSource);
  EXPECT_TRUE(sound->EngineSource->isPlaying());
  EXPECT_FLOAT_EQ(sound->MaxRPM(), car.CarConfig.MaxRPM);
  Frames(1);
  const float idle = sound->EngineSource->pitch();
  // Pitch is the share of the maximum revolutions plus 0.5, so an engine at half its maximum
  // sounds at 1.0 and one at the maximum at 1.5.
  EXPECT_NEAR(idle, car.EngineRPM() / car.CarConfig.MaxRPM + 0.5f, 1e-3f);
  car.UpdateControls(0.0f, 1.0f, false);
  Seconds(2.0f);
  // This makes sure the engine has really revved up, so the pitch formula is checked at a second,
  // higher point.
  EXPECT_GT(car.EngineRPM(), 2000.0f);
  EXPECT_NEAR(sound->EngineSource->pitch(), car.EngineRPM() / car.CarConfig.MaxRPM + 0.5f, 1e-3f);
  EXPECT_GT(sound->EngineSource->pitch(), idle);
}

// NaN compares false with everything, so a plain "max <= 0" guard would let it through to the
// division; it has to give 0 as well.
TEST(RpmRatio, AMaxAtOrBelowZeroGivesZero) {
  EXPECT_FLOAT_EQ(presentation::RpmRatio(3500, 7000), 0.5f);
  EXPECT_FLOAT_EQ(presentation::RpmRatio(3500, 0), 0.0f);
  EXPECT_FLOAT_EQ(presentation::RpmRatio(3500, -1), 0.0f);
  EXPECT_FLOAT_EQ(presentation::RpmRatio(3500, kNaN), 0.0f);
}

TEST_F(PresentationTest, TheShadowStaysLevelOnATiltedCarAndTurnsWithIt) {
  GameBalance::B::Settings();
  kit::CarController& car = Car("car");
  // The shadow hangs under the body, which leans and pitches; the car heads 40 degrees.
  engine::Transform* body = car.transform().Find(kit::CarController::kBodyName);
  ASSERT_NE(body, nullptr);
  // The shadow is a child of the body and would inherit its pitch of 6 and roll of -9 degrees; the
  // component has to cancel both and keep only the car's heading of 40.
  engine::GameObject& shadow = world.CreateObject("Shadow", body);
  shadow.AddComponent<engine::ShadowProjector>();
  shadow.AddComponent<presentation::ProjectorStabilizationTransform>();
  car.transform().SetEulerAngles({0.0f, 40.0f, 0.0f});
  body->SetLocalEulerAngles({6.0f, 0.0f, -9.0f});
  Frames(2);
  const glm::quat level = engine::Transform::Euler({0.0f, 40.0f, 0.0f});
  EXPECT_NEAR(std::abs(glm::dot(shadow.transform().rotation(), level)), 1.0f, 1e-4f);
  EXPECT_NEAR(shadow.transform().up().y, 1.0f, 1e-4f);
  // Only the car turns here and the body keeps its lean, so one frame must be enough for the
  // shadow to take the new heading.
  car.transform().SetEulerAngles({0.0f, -75.0f, 0.0f});
  Frames(1);
  EXPECT_NEAR(std::abs(glm::dot(shadow.transform().rotation(), engine::Transform::Euler({0.0f, -75.0f, 0.0f}))), 1.0f,
              1e-4f);
  // A car pointing straight up or down has no flat heading: the look is the identity.
  const glm::quat none = engine::Transform::LookRotation(glm::vec3(0.0f), glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(none.w, 1.0f);
}

TEST_F(PresentationTest, AShadowWithoutACarRemovesItselfOnceWithAnError) {
  engine::LogCapture log;
  engine::GameObject& shadow = world.CreateObject("Shadow");
  shadow.AddComponent<presentation::ProjectorStabilizationTransform>();
  // The reference turns false once its object is destroyed, so the removal can be checked without
  // touching the dead object.
  engine::Ref<engine::GameObject> ref(shadow);
  // The second frame would show a repeated error if the component were still running.
  Frames(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CarController not found in parent"));
}

}  // namespace
}  // namespace presentationtest
