/*
 * Checks how stepping a world drives frame time, fixed steps and the time scale, and that each
 * context keeps its own clock. A counting component tells fixed steps from frames. The static Time
 * calls read whichever context is current, so tests with a second context enter it through a scope
 * and check that the fixture's own one is current again afterwards.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/engine/Log.h"

namespace {

using enginetest::EngineTest;

struct FixedCounter : engine::Component {
  int fixed = 0;
  int frames = 0;
  float fixedDelta = 0.0f;
  void FixedUpdate() override {
    ++fixed;
    // Inside FixedUpdate the delta is the fixed step, not the frame's: 0.02 even when frames last
    // 0.05 s.
    fixedDelta = engine::Time::deltaTime();
  }
  void Update() override { ++frames; }
};

class TimeTest : public EngineTest {};

TEST_F(TimeTest, FixedStepsCatchUpWithGameTime) {
  auto& c = world.CreateObject("c").AddComponent<FixedCounter>();
  struct Case {
    float dt;
    int frames;
    int expectedFixed;
  };
  // Game time divided by the 0.02 s step gives the count: 1.0 s is 50, 0.1 s is 5, 0.2 s is 10.
  // Each case ends on a whole step, so nothing carries over, and the frames add up to 64.
  for (const Case& k : {Case{0.02f, 50, 50}, Case{0.01f, 10, 5}, Case{0.05f, 4, 10}}) {
    c.fixed = 0;
    for (int i = 0; i < k.frames; ++i) world.Step(k.dt);
    EXPECT_EQ(c.fixed, k.expectedFixed) << "dt " << k.dt;
  }
  EXPECT_FLOAT_EQ(c.fixedDelta, 0.02f);
  EXPECT_EQ(engine::Time::frameCount(), 64);
}

TEST_F(TimeTest, OneSlowFrameIsCappedAndDoesNotSpiral) {
  auto& c = world.CreateObject("c").AddComponent<FixedCounter>();
  world.Step(5.0f);
  // Without the cap, 5 s would owe 250 steps. A third of a second holds 16 whole steps (16.67).
  EXPECT_EQ(c.fixed, 16);  // 1/3 s of game time at most
  EXPECT_NEAR(engine::Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
  EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 5.0f);
  c.fixed = 0;
  world.Step(0.02f);
  EXPECT_LE(c.fixed, 1);  // nothing left owed from the slow frame
}

TEST_F(TimeTest, TimeScaleZeroStopsGameTimeAndFixedStepsButNotFrames) {
  auto& c = world.CreateObject("c").AddComponent<FixedCounter>();
  engine::Time::SetTimeScale(0.0f);
  Frames(10);
  EXPECT_EQ(c.fixed, 0);
  EXPECT_EQ(c.frames, 10);
  EXPECT_DOUBLE_EQ(engine::Time::time(), 0.0);
  EXPECT_NEAR(engine::Time::unscaledTime(), 0.2, 1e-6);
  // Ten frames at half speed make 0.1 s of game time, which is five fixed steps.
  engine::Time::SetTimeScale(0.5f);
  Frames(10);
  EXPECT_EQ(c.fixed, 5);
  EXPECT_NEAR(engine::Time::time(), 0.1, 1e-6);
}

TEST_F(TimeTest, BadValuesAreRefusedAndBadDeltasCountAsZero) {
  engine::LogCapture log;
  engine::Time::SetTimeScale(-1.0f);
  engine::Time::SetFixedDeltaTime(0.0f);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  // Negative and NaN deltas still count as frames but add no time; a NaN that got into the clock
  // would stay there.
  world.Step(-1.0f);
  world.Step(std::numeric_limits<float>::quiet_NaN());
  EXPECT_DOUBLE_EQ(engine::Time::time(), 0.0);
  EXPECT_EQ(engine::Time::frameCount(), 2);
}

TEST_F(TimeTest, SteppingAWorldMakesItsOwnContextCurrentForTheFrame) {
  struct Clock : engine::Component {
    // Starts below any real time, so an Update that never ran can't pass for one.
    double seen = -1.0;
    void Update() override { seen = engine::Time::unscaledTime(); }
  };
  engine::GameContext other;
  Clock* clock = nullptr;
  engine::World* otherWorld = nullptr;
  {
    engine::ContextScope s(other);
    otherWorld = &engine::World::Current();
    clock = &otherWorld->CreateObject("clock").AddComponent<Clock>();
  }
  // The component reads the static clock. It would see 0 if the step left this test's context
  // current.
  otherWorld->Step(0.5f);  // stepped while this test's context is current
  EXPECT_FLOAT_EQ(static_cast<float>(clock->seen), 0.5f);
  EXPECT_EQ(engine::GameContext::Current(), &context);
  EXPECT_EQ(engine::Time::unscaledTime(), 0.0);
}

TEST_F(TimeTest, StepForRunsWholeFramesThenTheRest) {
  world.StepFor(1.0);
  EXPECT_EQ(engine::Time::frameCount(), 50);
  // Two whole frames of 0.02 s and a last one of 0.01 s: three more, 53 in all.
  world.StepFor(0.05, 0.02f);
  EXPECT_EQ(engine::Time::frameCount(), 53);
  EXPECT_NEAR(engine::Time::unscaledTime(), 1.05, 1e-5);
}

TEST_F(TimeTest, TwoContextsSideBySideShareNoObjectsTimeOrInput) {
  engine::GameContext other;
  engine::World* otherWorld = nullptr;
  {
    engine::ContextScope s(other);
    otherWorld = &engine::World::Current();
    engine::GameObject::Create("theirs");
    engine::Time::SetTimeScale(0.0f);
    otherWorld->input().SetKey(engine::KeyCode::Space, true);
    // The step runs inside the other context; the checks below show that its paused clock, key and
    // object don't reach this one.
    otherWorld->Step(0.02f);
  }
  EXPECT_NE(otherWorld, &world);
  world.CreateObject("ours");
  world.Step(0.02f);
  EXPECT_EQ(engine::GameObject::Find("theirs"), nullptr);
  EXPECT_NE(engine::GameObject::Find("ours"), nullptr);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Space));
  {
    engine::ContextScope s(other);
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Space));
    EXPECT_EQ(engine::World::Current().ObjectCount(), 1u);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  }
}

}  // namespace
