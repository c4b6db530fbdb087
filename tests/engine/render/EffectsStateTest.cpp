// Particles, trails, the blob shadow, the video player and the resolution request, as state.

#include "../EngineFixture.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/ShadowProjector.h"
#include "platform/engine/render/TrailRenderer.h"
#include "platform/engine/video/VideoPlayer.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace enginetest {
namespace {

using engine::LogLevel;

// Adds nothing to the base fixture; the separate type gives these tests a suite name of their own,
// and GoogleTest builds a new fixture object for each of them.
class EffectsStateTest : public EngineTest {};

TEST_F(EffectsStateTest, ParticlesStayWhereEmittedFadeAndGrowThenDie) {
  auto& object = world.CreateObject("Smoke");
  auto& smoke = object.AddComponent<engine::ParticleSystem>();
  smoke.startLifetime = 1.0f;
  smoke.startSize = 1.0f;
  smoke.endSize = 3.0f;
  smoke.startColor = {1, 1, 1, 0.8f};
  smoke.endColor = {1, 1, 1, 0.0f};
  // With no speed and no lift the particle has no motion of its own, so a changed position could
  // come only from following the emitter.
  smoke.startSpeed = 0.0f;
  smoke.buoyancy = 0.0f;
  object.transform().SetPosition({5, 0, 7});
  smoke.Emit(1);
  object.transform().SetPosition({50, 0, 70});  // the system moves on; the particle does not
  Frames(25, 0.02f);                             // half its life
  ASSERT_EQ(smoke.particleCount(), 1u);
  const engine::Particle& p = smoke.particles().front();
  EXPECT_NEAR(smoke.PositionOf(p).x, 5.0f, 1e-4f);
  EXPECT_NEAR(smoke.PositionOf(p).z, 7.0f, 1e-4f);
  // Both values blend linearly over the life: size 1 + (3 - 1) * 0.5 = 2 and alpha 0.8 * 0.5 =
  // 0.4. The tolerances allow an age that is one frame off, which would shift them by 0.04 and
  // 0.016.
  EXPECT_NEAR(smoke.SizeOf(p), 2.0f, 0.05f);
  EXPECT_NEAR(smoke.ColorOf(p).a, 0.4f, 0.02f);
  // 51 frames in total make 1.02 s, just past the 1 s life. The count of emitted particles is a
  // running total, so it stays at 1 after the particle is gone.
  Frames(26, 0.02f);
  EXPECT_EQ(smoke.particleCount(), 0u);
  EXPECT_EQ(smoke.emittedCount(), 1u);
}

TEST_F(EffectsStateTest, ParticleCapDropsTheOldestFirst) {
  auto& smoke = world.CreateObject("Smoke").AddComponent<engine::ParticleSystem>();
  smoke.maxParticles = 3;
  smoke.startSpeed = 0.0f;
  smoke.buoyancy = 0.0f;
  // No frame runs inside the loop, so no particle can die of age and the cap alone removes them.
  // Of the particles at x 0 to 4, those at 2, 3 and 4 stay, held oldest first.
  for (int i = 0; i < 5; ++i) {
    smoke.transform().SetPosition({static_cast<float>(i), 0, 0});
    smoke.Emit(1);
  }
  ASSERT_EQ(smoke.particleCount(), 3u);
  EXPECT_FLOAT_EQ(smoke.PositionOf(smoke.particles().front()).x, 2.0f);
  EXPECT_FLOAT_EQ(smoke.PositionOf(smoke.particles().back()).x, 4.0f);
  EXPECT_EQ(smoke.emittedCount(), 5u);
}

TEST_F(EffectsStateTest, SmokeRisesAndSlowsUnderDrag) {
  auto& smoke = world.CreateObject("Smoke").AddComponent<engine::ParticleSystem>();
  smoke.spread = 0.0f;  // straight up
  smoke.startSpeed = 1.0f;
  smoke.drag = 2.0f;
  smoke.buoyancy = 0.0f;
  // The life must outlast the 2 s simulated below, because front() needs a particle that is still
  // there.
  smoke.startLifetime = 10.0f;
  smoke.Emit(1);
  // Speed falls as e^(-2t), and its integral over 2 s is about 0.491. The tolerance is tight
  // enough to notice the order of the update: cutting the speed by 2 * 0.02 before each move would
  // end near 0.472.
  Frames(100, 0.02f);  // 2 s: travel (1 - e^-4) / 2
  EXPECT_NEAR(smoke.PositionOf(smoke.particles().front()).y, (1.0f - std::exp(-4.0f)) / 2.0f, 1e-3f);
}

TEST_F(EffectsStateTest, TrailDrawsBehindAMovingObjectAndFadesOut) {
  auto& object = world.CreateObject("Trail");
  auto& trail = object.AddComponent<engine::TrailRenderer>();
  trail.time = 1.0f;
  // The object moves 0.2 a frame, so 0.4 from the last point is too near and 0.6 is far enough:
  // every third step adds a point.
  trail.minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    object.transform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
    Frames(1);
  }
  // 0, 0.6, 1.2, 1.8 m: a point once it moved half a metre from the last.
  ASSERT_EQ(trail.positionCount(), 4u);
  EXPECT_FLOAT_EQ(trail.points()[1].position.x, 0.6f);
  // Points are held oldest first, and the older a point is, the fainter it is drawn. The ten
  // frames so far take 0.2 s, so none has reached its 1 s limit yet.
  const engine::TrailPoint& newest = trail.points().back();
  EXPECT_GT(trail.ColorOf(newest).a, trail.ColorOf(trail.points().front()).a);
  // 60 frames are 1.2 s, so even the point laid at x 1.8 in the last moving frame is past its
  // time.
  Frames(60);  // it lies still: every point outlives its time and goes
  EXPECT_EQ(trail.positionCount(), 1u);  // the still object left one point where it stands
  trail.Clear();
  EXPECT_EQ(trail.positionCount(), 0u);
  // Emitting has to be off before the next frame, since an empty trail that still emits lays a
  // point at once, even when the object stands still.
  trail.emitting = false;
  Frames(3);
  EXPECT_EQ(trail.positionCount(), 0u);
}

TEST_F(EffectsStateTest, ACopiedTrailStartsEmpty) {
  auto& object = world.CreateObject("Trail");
  auto& trail = object.AddComponent<engine::TrailRenderer>();
  Frames(1);
  ASSERT_EQ(trail.positionCount(), 1u);
  // Instantiating a component returns the matching component of the copy. The count is read before
  // another frame runs, because that frame would give the copy a first point of its own.
  auto* copy = world.Instantiate(trail);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->positionCount(), 0u);
  EXPECT_EQ(copy->time, trail.time);
}

TEST_F(EffectsStateTest, ShadowLiesOnTheGroundAlongTheHeading) {
  auto& object = world.CreateObject("Shadow");
  auto& blob = object.AddComponent<engine::ShadowProjector>();
  object.transform().SetPosition({3, 1.5f, 4});
  object.transform().SetEulerAngles({20, 90, 10});
  // The object's height of 1.5 is ignored: the blob stays just above y 0.
  EXPECT_NEAR(blob.GroundCentre().y, 0.015f, 1e-6f);
  // A yaw of 90 turns +z into +x, while pitch and roll are dropped. The result has unit length
  // again after flattening; without that, the pitch of 20 degrees would leave x at about 0.94.
  EXPECT_NEAR(blob.GroundForward().x, 1.0f, 1e-4f);
  EXPECT_NEAR(blob.GroundForward().y, 0.0f, 1e-6f);
  // Flattening a vertical forward leaves no length to normalise, so the heading must come from
  // elsewhere; with a yaw of 0 it is +z.
  object.transform().SetEulerAngles({-90, 0, 0});  // pointing straight up
  EXPECT_NEAR(blob.GroundForward().z, 1.0f, 1e-4f);
}

TEST_F(EffectsStateTest, ResolutionRequestIsRecordedAndBadSizesRefused) {
  // The capture has to exist before the requests, so that it sees what they log.
  engine::LogCapture log;
  engine::Screen::SetResolution(960, 640, true, 60);
  const auto& asked = world.application().requestedResolution;
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->width, 960);
  EXPECT_EQ(asked->height, 640);
  EXPECT_TRUE(asked->fullScreen);
  EXPECT_EQ(asked->preferredRefreshRate, 60);
  EXPECT_EQ(engine::Screen::width(), 960);
  // A zero width is refused as a whole: the earlier size stays, and this call accounts for the
  // single warning, so the valid request logged none.
  engine::Screen::SetResolution(0, 640, true, 60);
  EXPECT_EQ(engine::Screen::width(), 960);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// Gives each test a folder holding one file that is named like a film but contains plain text, and
// counts how often a player reports its end.
class VideoPlayerTest : public EngineTest {
 protected:
  // The process id keeps test processes that run side by side from deleting each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("countersteer-video-" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test body starts.
    std::ofstream(dir / "Intro.mp4") << "not really a film";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Makes a player for a file in the test folder, which need not exist. The subscription is stored
  // in the fixture so that it lasts for the whole test, and its callback adds to the shared count.
  engine::VideoPlayer& Player(const std::string& file) {
    auto& player = world.CreateObject("Video").AddComponent<engine::VideoPlayer>();
    player.source = engine::VideoSource::Url;
    player.url = "file://" + (dir / file).string();
    subscriptions.push_back(player.loopPointReached->Subscribe([this](engine::VideoPlayer&) { ++ends; }));
    return player;
  }
  int ends = 0;
  std::vector<engine::Subscription> subscriptions;
};

TEST_F(VideoPlayerTest, AVideoNoDecoderTakesIsSkippedWithOneLine) {
  // One file exists but cannot be decoded, the other is absent; both must end the same way.
  for (const char* file : {"Intro.mp4", "Missing.mp4"}) {
    engine::LogCapture log;
    // The fixture serves both rounds, so the count starts again here, while the log capture is new
    // in each round.
    ends = 0;
    engine::VideoPlayer& player = Player(file);
    player.Prepare();
    player.Play();
    Frames(3);
    EXPECT_FALSE(player.isPrepared()) << file;
    EXPECT_FALSE(player.isPlaying()) << file;
    // A film that cannot play still counts as finished and reports its end once, so code waiting
    // for the end can go on. Prepare and Play together log one line, not one each.
    EXPECT_TRUE(player.isFinished()) << file;
    EXPECT_EQ(ends, 1) << file;
    EXPECT_EQ(log.Lines().size(), 1u) << file;
  }
}

TEST_F(VideoPlayerTest, ADecodedVideoPlaysInRealTimeAndFinishes) {
  // This decoder accepts any path and reports a film of 0.5 s, so the text file passes as a video.
  // It is set on the class, not on one player.
  engine::VideoPlayer::SetVideoDecoder([](const std::filesystem::path&) { return engine::VideoProbe{0.5, {}}; });
  engine::VideoPlayer& player = Player("Intro.mp4");
  player.Play();
  // Play prepares the film itself, and does so at once: no frame has run yet.
  ASSERT_TRUE(player.isPrepared());
  EXPECT_TRUE(player.isPlaying());
  world.time().SetTimeScale(0.0f);  // a paused game does not hold the film
  // 20 frames are 0.4 s, short of the 0.5 s length; the 10 below bring it to 0.6 s. On scaled time
  // the film would stand still at scale 0.
  Frames(20, 0.02f);
  EXPECT_TRUE(player.isPlaying());
  Frames(10, 0.02f);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(player.isFinished());
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace enginetest
