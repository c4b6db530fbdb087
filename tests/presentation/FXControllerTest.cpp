// The effects controller: smoke by ground kind, pooled trails and sound sources (first in,
// first out), the sound cap, the per-car silent time, the volume from the impact speed, and the
// single instance.

#include "PresentationFixture.h"

#include "common/PhysicsLayers.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/TrailRenderer.h"
#include "platform/kit/CarEffects.h"
#include "settings/SoundSettings.h"

#include <limits>
#include <vector>

namespace presentationtest {
namespace {

using engine::LogLevel;
using presentation::FXController;

// Cars also own engine and skid sources that may be playing, so the name filter keeps only the
// sources the effects controller hands out for impacts.
std::vector<engine::AudioSource*> Playing(const engine::World& world) {
  std::vector<engine::AudioSource*> out;
  for (auto* s : world.FindObjectsOfType<engine::AudioSource>())
    if (s->isPlaying() && s->gameObject().name() == "Collision Sound") out.push_back(s);
  return out;
}

TEST_F(PresentationTest, GroundLayersGetGroundSmokeAndEveryOtherLayerAsphaltSmoke) {
  FXController& fx = Effects();
  // The two systems must differ first, or the comparisons below would hold whichever one was
  // returned.
  ASSERT_NE(fx.GetGroundParticles(), fx.GetAspahaltParticles());
  EXPECT_EQ(fx.GetParticles(PhysicsLayers::Grass), fx.GetGroundParticles());
  EXPECT_EQ(fx.GetParticles(PhysicsLayers::Gravel), fx.GetGroundParticles());
  // Road has no collision sound; Border has one: both are asphalt.
  EXPECT_EQ(fx.GetParticles(PhysicsLayers::Road), fx.GetAspahaltParticles());
  EXPECT_EQ(fx.GetParticles(PhysicsLayers::Border), fx.GetAspahaltParticles());
}

// A released trail goes through three stages: it stays active and visible while its points fade,
// is then switched off and emptied, and only after that can be handed out again.
TEST_F(PresentationTest, TemplatesStayInactiveAndReleasedTrailsFadeThenComeBackFirstInFirstOut) {
  FXController& fx = Effects();
  EXPECT_FALSE(fx.TrailRef->gameObject().activeSelf());
  EXPECT_FALSE(fx.AudioSourceRef->gameObject().activeSelf());

  engine::TrailRenderer* a = fx.GetTrail({1, 0, 0});
  engine::TrailRenderer* b = fx.GetTrail({2, 0, 0});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(a->transform().position().x, 1.0f);
  Frames(2);
  fx.SetFreeTrail(a);
  fx.SetFreeTrail(b);
  // Halfway through the lifetime neither released trail is free yet, so the next request has to
  // make a third one. Reusing a trail here would cut off a mark still fading on the road.
  Seconds(a->time * 0.5f);
  EXPECT_TRUE(a->gameObject().activeSelf()) << "a released trail stays visible for its lifetime";
  EXPECT_GT(a->positionCount(), 0u);
  engine::TrailRenderer* c = fx.GetTrail({3, 0, 0});
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  // Together with the first half this runs 0.1 s past the lifetime, so both trails have finished
  // fading.
  Seconds(a->time * 0.5f + 0.1f);
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_EQ(a->positionCount(), 0u);
  // Only a and b are back; c was never released and stays out of the pool.
  ASSERT_EQ(fx.FreeTrails->size(), 2u);
  // Trail a was released before b, so it has to come out first.
  EXPECT_EQ(fx.GetTrail({0, 0, 0}), a);
  EXPECT_EQ(fx.GetTrail({0, 0, 0}), b);
}

// Each car has its own silent time, so two cars hitting in the same frame both sound. The same car
// is still silent 0.5 s after its hit and free again at 1.1 s. The clips last 0.3 s, so by the
// last hit both sources have finished and one of them is used again.
TEST_F(PresentationTest, ASoundPerCarPerSilentTimeAndTwoCarsAtOnceGiveTwo) {
  FXController& fx = Effects();
  kit::CarController& one = Car("one");
  kit::CarController& two = Car("two", {10, 0, 0});
  engine::GameObject& wall = Struck(PhysicsLayers::Border);
  Frames(1);
  fx.PlayCollisionSound(one, Hit(wall, 20));
  fx.PlayCollisionSound(two, Hit(wall, 20));
  EXPECT_EQ(Playing(world).size(), 2u);
  Seconds(0.5f);
  fx.PlayCollisionSound(one, Hit(wall, 20));
  EXPECT_EQ(fx.SourceCount, 2) << "the second hit within the silent time plays nothing";
  EXPECT_TRUE(fx.IsSilent(one));
  Seconds(0.6f);
  EXPECT_FALSE(fx.IsSilent(one));
  fx.PlayCollisionSound(one, Hit(wall, 20));
  EXPECT_EQ(Playing(world).size(), 1u);
  EXPECT_EQ(fx.SourceCount, 2) << "a finished source is reused";
}

TEST_F(PresentationTest, TheEleventhSoundAtOnceIsDroppedWithAWarningAndLeavesItsCarFree) {
  FXController& fx = Effects();
  engine::GameObject& wall = Struck(PhysicsLayers::Border);
  std::vector<kit::CarController*> cars;
  // Each hit comes from a different car, so no silent time can swallow one and only the cap of ten
  // can.
  for (int i = 0; i < 11; ++i) cars.push_back(&Car("car" + std::to_string(i), {static_cast<float>(i) * 6, 0, 0}));
  Frames(1);
  engine::LogCapture log;
  // The hits are all handed over without a step between them, so no source can finish and free a
  // place for the eleventh.
  for (auto* car : cars) fx.PlayCollisionSound(*car, Hit(wall, 30));
  EXPECT_EQ(fx.SourceCount, 10);
  EXPECT_EQ(Playing(world).size(), 10u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No free SoundSources"));
  // A dropped sound must not start the silent time, or this car would be mute for its next hit
  // although nobody heard the first.
  EXPECT_FALSE(fx.IsSilent(*cars[10]));
  Seconds(0.4f);  // every clip (0.3 s) has ended; the sources are back in the pool
  EXPECT_EQ(fx.FreeAudioSources->size(), 10u);
  // The front of the pool is noted before the next hit, so the check below can tell which source
  // was taken.
  engine::AudioSource* oldest = fx.FreeAudioSources->front().Get();
  fx.PlayCollisionSound(*cars[10], Hit(wall, 30));
  EXPECT_EQ(fx.SourceCount, 10);
  EXPECT_TRUE(oldest->isPlaying()) << "the oldest free source is taken first";
}

// Volume is the impact speed over 40 m/s, limited to 1: 10 gives 0.25, 20 gives 0.5, and 90 would
// give 2.25 but stays at 1. An impact at speed 0 still takes a source and plays it at volume 0.
TEST_F(PresentationTest, VolumeFollowsTheImpactSpeed) {
  FXController& fx = Effects();
  engine::GameObject& wall = Struck(PhysicsLayers::Border);
  struct Case {
    float speed;
    float volume;
  };
  const Case cases[] = {{0, 0}, {10, 0.25f}, {20, 0.5f}, {40, 1}, {90, 1}};
  int i = 0;
  for (const Case& c : cases) {
    // A new car for each case avoids the silent time left by the one before, and the 0.4 s wait at
    // the end lets the clip run out so that a single source is playing each time.
    kit::CarController& car = Car("car" + std::to_string(i), {static_cast<float>(i) * 6, 0, 0});
    ++i;
    fx.PlayCollisionSound(car, Hit(wall, c.speed));
    ASSERT_EQ(Playing(world).size(), 1u);
    EXPECT_NEAR(Playing(world).front()->volume(), c.volume, 1e-5f) << c.speed << " m/s";
    Seconds(0.4f);
  }
}

// A multiplier of zero, below zero or NaN cannot serve as a divisor, so the volume falls back to
// full instead of becoming infinite, negative or NaN.
TEST(CollisionVolume, AMultiplierAtOrBelowZeroGivesFullVolume) {
  EXPECT_FLOAT_EQ(presentation::CollisionVolume(20, 40), 0.5f);
  EXPECT_FLOAT_EQ(presentation::CollisionVolume(3, 0), 1.0f);
  EXPECT_FLOAT_EQ(presentation::CollisionVolume(3, -5), 1.0f);
  EXPECT_FLOAT_EQ(presentation::CollisionVolume(3, std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

// Both refused hits come from the same car as the last one. Had either started the silent time,
// the final hit would play nothing.
TEST_F(PresentationTest, NoContactPointOrAnUnseenCarPlaysNothingAndStartsNoSilentTime) {
  FXController& fx = Effects();
  kit::CarController& car = Car();
  engine::GameObject& wall = Struck(PhysicsLayers::Border);
  fx.PlayCollisionSound(car, Hit(wall, 30, /*contacts=*/0));
  car.SetCarIsVisible(false);
  fx.PlayCollisionSound(car, Hit(wall, 30));
  EXPECT_EQ(fx.SourceCount, 0);
  EXPECT_FALSE(fx.IsSilent(car));
  car.SetCarIsVisible(true);
  fx.PlayCollisionSound(car, Hit(wall, 30));
  EXPECT_EQ(Playing(world).size(), 1u);
}

// The source is taken from the pool before the clip is known, so one gets created and goes
// straight back. Unlike a hit dropped at the cap, this one does start the car's silent time.
TEST_F(PresentationTest, ALayerWithoutAClipReturnsItsSourceAtOnceAndStillSilencesTheCar) {
  FXController& fx = Effects();
  kit::CarController& car = Car();
  fx.PlayCollisionSound(car, Hit(Struck(PhysicsLayers::Road), 30));
  EXPECT_EQ(fx.SourceCount, 1);
  EXPECT_EQ(fx.FreeAudioSources->size(), 1u);
  EXPECT_TRUE(Playing(world).empty());
  EXPECT_TRUE(fx.IsSilent(car));
}

TEST_F(PresentationTest, ACarsBodyCollisionReachesTheEffects) {
  FXController& fx = Effects();
  kit::CarController& car = Car();
  Frames(1);  // the car hooks its collision action before its first frame
  car.OnCollisionEnter(Hit(Struck(PhysicsLayers::Border), 25));
  EXPECT_EQ(Playing(world).size(), 1u);
  EXPECT_TRUE(fx.IsSilent(car));
}

// The first controller keeps the place while it lives, and a second one neither replaces it nor
// takes over when it is destroyed. A controller added after that takes the empty place at once,
// without a frame.
TEST_F(PresentationTest, OneControllerAtATimeAndNoneLeftOnceDestroyed) {
  FXController& fx = Effects();
  EXPECT_EQ(FXController::Instance(), &fx);
  EXPECT_EQ(kit::CurrentCarEffects(), &fx);
  engine::GameObject& second = world.CreateObject("second");
  second.AddComponent<FXController>();
  Frames(1);
  EXPECT_EQ(FXController::Instance(), &fx);
  // Both globals have to be cleared within this call, since no step runs before they are read; fx
  // must not be used from here on.
  world.Destroy(fx.gameObject());
  EXPECT_EQ(FXController::Instance(), nullptr);
  EXPECT_EQ(kit::CurrentCarEffects(), nullptr);
  auto& third = world.CreateObject("third").AddComponent<FXController>();
  EXPECT_EQ(FXController::Instance(), &third);
  EXPECT_EQ(kit::CurrentCarEffects(), &third);
}

TEST_F(PresentationTest, WithoutAnEffectsControllerASlidingCarLogsOnce) {
  GameBalance::B::Settings();
  engine::LogCapture log;
  kit::CarController& a = Car("a");
  kit::CarController& b = Car("b", {10, 0, 0});
  Frames(1);
  // Six collisions from two cars may write one line in all, so the limit holds across cars and not
  // for each car.
  for (int i = 0; i < 3; ++i) {
    a.OnCollisionEnter(Hit(Struck(PhysicsLayers::Border), 25));
    b.OnCollisionEnter(Hit(Struck(PhysicsLayers::Border), 25));
  }
  int lines = 0;
  for (const auto& line : log.Lines())
    if (line.text.find("No effects controller") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace presentationtest
