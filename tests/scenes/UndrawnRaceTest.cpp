// A race nothing draws or plays (the headless commands) is built without the track's looks,
// holds its sound clips without samples, and runs exactly as the presented one: same places,
// times, laps, drift points and resets.

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/render/MeshRenderer.h"
#include "scenes/RaceSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// What one run leaves to compare, copied out because the session ends with RunRace. The looks and
// the renderer count are gathered while the race runs; the snapshot and the clip figures are read
// once it has ended.
struct Raced {
  scenes::RaceSnapshot snap;
  bool trackLooks = false;  // the race scene held the track's renderers
  // The highest count seen after any race step, so objects that come and go cannot make it depend
  // on the last frame.
  std::size_t renderers = 0;
  float engineClipSeconds = 0.0f;
  std::size_t engineClipSamples = 0;
};

Raced RunRace(const std::string& track, bool drawn) {
  scenes::RaceOptions options;
  options.contentDir = COUNTERSTEER_CONTENT_DIR;
  options.track = track;
  options.seed = 42;
  options.presented = drawn;
  scenes::RaceSession session(options);
  EXPECT_TRUE(session.Prepare()) << session.Error();
  session.Begin();
  Raced raced;
  while (session.Step()) {
    // Menu steps are skipped so that the menu scene's own renderers never enter the counts.
    if (session.InMenu()) continue;
    engine::ContextScope scope(session.Context());
    engine::World& world = session.Context().Get<engine::World>();
    raced.trackLooks = raced.trackLooks || engine::GameObject::Find("Track Visuals") != nullptr;
    raced.renderers = std::max(raced.renderers, world.FindObjectsOfType<engine::MeshRenderer>().size());
  }
  EXPECT_EQ(session.Error(), "");
  raced.snap = session.Snapshot();
  engine::ContextScope scope(session.Context());
  // With no clip found both figures stay zero, and the caller's length check then fails.
  if (const auto clip = engine::AudioClips::Current().Find("Engine")) {
    raced.engineClipSeconds = clip->length();
    raced.engineClipSamples = clip->samples.size();
  }
  return raced;
}

TEST(UndrawnRace, HasNoTrackLooksAndTheSameResult) {
  for (const char* track : {"DriftPark", "Coastline"}) {
    SCOPED_TRACE(track);
    const Raced drawn = RunRace(track, true);
    const Raced undrawn = RunRace(track, false);
    EXPECT_TRUE(drawn.trackLooks);
    EXPECT_FALSE(undrawn.trackLooks);
    EXPECT_LT(undrawn.renderers, drawn.renderers);
    EXPECT_GT(undrawn.renderers, 0u) << "the cars keep their bodies";
    EXPECT_GT(drawn.engineClipSamples, 0u);
    EXPECT_EQ(undrawn.engineClipSamples, 0u);
    // Zero samples would also be the result of a missing clip, so the length proves that the clip
    // is there.
    EXPECT_GT(undrawn.engineClipSeconds, 0.5f);
    EXPECT_EQ(undrawn.engineClipSeconds, drawn.engineClipSeconds);
    // The loop below indexes both lists with one counter, so a difference in size must stop the
    // test here.
    ASSERT_EQ(undrawn.snap.cars.size(), drawn.snap.cars.size());
    // Compared exactly, not within a tolerance: both runs use seed 42, so the smallest drift
    // between them is a failure.
    EXPECT_EQ(undrawn.snap.raceSeconds, drawn.snap.raceSeconds);
    for (std::size_t i = 0; i < drawn.snap.cars.size(); ++i) {
      const scenes::CarStanding &a = drawn.snap.cars[i], &b = undrawn.snap.cars[i];
      SCOPED_TRACE(a.name);
      if (!a.player) {
        EXPECT_EQ(b.name, a.name);  // a fresh profile draws its own nickname
      }
      EXPECT_EQ(b.player, a.player);
      EXPECT_EQ(b.car, a.car);
      EXPECT_EQ(b.place, a.place);
      EXPECT_EQ(b.totalTime, a.totalTime);
      EXPECT_EQ(b.lapTimes, a.lapTimes);
      EXPECT_EQ(b.driftPoints, a.driftPoints);
      EXPECT_EQ(b.resets, a.resets);
    }
  }
}

}  // namespace
