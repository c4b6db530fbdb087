/*
 * Checks when routines started on a component resume and what ends them. Small coroutines write to
 * the fixture's journal around their waits, tests step the world in 0.02 s frames, and the
 * journal's contents then show order and timing. The coroutines hold references to the journal, a
 * flag or the host, so these must outlive them. A local object whose destructor writes an entry
 * makes the end of a coroutine frame visible.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;

struct Host : engine::Component {};

// Takes a factory because each pass needs a fresh awaiter. It is passed by value so that the
// coroutine frame owns it while suspended.
engine::Routine Steps(Journal& j, std::function<engine::detail::WaitAwaiter()> wait, int count) {
  j.push_back("begin");
  for (int i = 0; i < count; ++i) {
    co_await wait();
    j.push_back("step");
  }
  j.push_back("end");
}

class RoutineTest : public EngineTest {
 protected:
  Host& host = world.CreateObject("host").AddComponent<Host>();
  // Frames stepped (0.02 s each) until the journal shows `count` steps; -1 when it never did.
  int FramesUntilSteps(std::size_t count, int limit = 200) {
    // Counts from 1, so a wait that ends in the first step gives 1. The default limit is 4 s of
    // unscaled time, well past the 0.5 s waits below.
    for (int f = 1; f <= limit; ++f) {
      world.Step(0.02f);
      if (std::count(journal.begin(), journal.end(), "step") >= static_cast<long>(count)) return f;
    }
    return -1;
  }
};

TEST_F(RoutineTest, StartingRunsTheFirstStepAtOnce) {
  host.StartRoutine(Steps(journal, [] { return engine::NextFrame(); }, 1));
  EXPECT_EQ(journal, (Journal{"begin"}));
  world.Step(0.02f);
  EXPECT_EQ(journal, (Journal{"begin", "step", "end"}));
}

struct WaitCase {
  const char* name;
  std::function<engine::detail::WaitAwaiter()> wait;
  float timeScale;
  int expectedFrames;  // -1: never within the limit
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, EveryWaitUnderTimeScaleZeroAndOne) {
  const WaitCase& c = GetParam();
  engine::Time::SetTimeScale(c.timeScale);
  host.StartRoutine(Steps(journal, c.wait, 1));
  EXPECT_EQ(FramesUntilSteps(1), c.expectedFrames) << c.name;
}

// At 0.02 s a frame, 0.5 s takes 25 frames. At scale 0 the scaled and fixed waits never end, while
// NextFrame and the realtime wait go on as usual. A wait of zero seconds still costs one frame.
INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(WaitCase{"NextFrame", [] { return engine::NextFrame(); }, 1.0f, 1},
                      WaitCase{"NextFramePaused", [] { return engine::NextFrame(); }, 0.0f, 1},
                      WaitCase{"Seconds", [] { return engine::WaitForSeconds(0.5f); }, 1.0f, 25},
                      WaitCase{"SecondsPaused", [] { return engine::WaitForSeconds(0.5f); }, 0.0f, -1},
                      WaitCase{"Realtime", [] { return engine::WaitForSecondsRealtime(0.5f); }, 1.0f, 25},
                      WaitCase{"RealtimePaused", [] { return engine::WaitForSecondsRealtime(0.5f); }, 0.0f, 25},
                      WaitCase{"Fixed", [] { return engine::WaitForFixedUpdate(); }, 1.0f, 1},
                      WaitCase{"FixedPaused", [] { return engine::WaitForFixedUpdate(); }, 0.0f, -1},
                      WaitCase{"ZeroSeconds", [] { return engine::WaitForSeconds(0.0f); }, 1.0f, 1}),
    [](const auto& param) { return std::string(param.param.name); });

engine::Routine UntilFlag(Journal& j, const bool& flag, bool until) {
  if (until) {
    // The predicate reads the caller's flag by reference, so it sees later changes, and the flag
    // must live until the wait ends.
    co_await engine::WaitUntil([&] { return flag; });
  } else {
    co_await engine::WaitWhile([&] { return !flag; });
  }
  j.push_back("step");
}

TEST_F(RoutineTest, ConditionWaitsAreCheckedEachFrameAlsoWhilePaused) {
  for (float scale : {1.0f, 0.0f}) {
    for (bool until : {true, false}) {
      journal.clear();
      engine::Time::SetTimeScale(scale);
      // Local to one pass of the loop, which is long enough because the routine finishes in the
      // step right after the flag is set.
      bool flag = false;
      host.StartRoutine(UntilFlag(journal, flag, until));
      Frames(3);
      EXPECT_TRUE(journal.empty());
      flag = true;
      world.Step(0.02f);
      EXPECT_EQ(journal, (Journal{"step"})) << "scale " << scale << " until " << until;
    }
  }
}

engine::Routine Inner(Journal& j) {
  j.push_back("inner begin");
  co_await engine::NextFrame();
  j.push_back("inner end");
}

engine::Routine Outer(Journal& j) {
  j.push_back("outer begin");
  // Awaiting a routine runs it at once up to its first wait. The outer one goes on in the same
  // frame in which the inner one ends.
  co_await Inner(j);
  j.push_back("outer after inner");
  co_await engine::NextFrame();
  j.push_back("outer end");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
  host.StartRoutine(Outer(journal));
  EXPECT_EQ(journal, (Journal{"outer begin", "inner begin"}));
  world.Step(0.02f);
  EXPECT_EQ(journal, (Journal{"outer begin", "inner begin", "inner end", "outer after inner"}));
  world.Step(0.02f);
  EXPECT_EQ(journal.back(), "outer end");
}

// Writes "destroyed" when its routine's frame goes away.
struct Sentinel {
  Journal* j;
  ~Sentinel() { j->push_back("frame destroyed"); }
};

engine::Routine Forever(Journal& j) {
  // Locals of a suspended coroutine are destroyed with its frame, so this reports a stop although
  // the loop has no exit. It exists only once the body has begun to run.
  Sentinel s{&j};
  for (;;) {
    co_await engine::NextFrame();
    j.push_back("tick");
  }
}

TEST_F(RoutineTest, StopsByHandleByStopAllByDestroyAndByDeactivation) {
  // By handle.
  auto h = host.StartRoutine(Forever(journal));
  EXPECT_TRUE(host.IsRunning(h));
  world.Step(0.02f);
  host.StopRoutine(h);
  EXPECT_FALSE(h);
  world.Step(0.02f);
  EXPECT_EQ(journal, (Journal{"tick", "frame destroyed"}));

  struct Case {
    const char* name;
    std::function<void(Host&)> stop;
  };
  // Each stop comes before any frame is stepped, so a "tick" would mean the routine was resumed
  // after it. The last case deactivates only the parent, which must end the child's routines too.
  for (const Case& c : {Case{"StopAll", [](Host& x) { x.StopAllRoutines(); }},
                        Case{"Destroy", [](Host& x) { engine::Destroy(x); }},
                        Case{"Deactivate", [](Host& x) { x.gameObject().SetActive(false); }},
                        Case{"ParentDeactivate", [](Host& x) { x.transform().parent()->gameObject().SetActive(false); }}}) {
    journal.clear();
    auto& parent = world.CreateObject("parent");
    auto& h2 = world.CreateObject("h", &parent.transform()).AddComponent<Host>();
    h2.StartRoutine(Forever(journal));
    c.stop(h2);
    world.Step(0.02f);
    EXPECT_EQ(journal, (Journal{"frame destroyed"})) << c.name;
  }
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
  host.StartRoutine(Forever(journal));
  host.SetEnabled(false);
  world.Step(0.02f);
  EXPECT_EQ(journal, (Journal{"tick"}));
}

TEST_F(RoutineTest, CannotStartOnInactiveObject) {
  host.gameObject().SetActive(false);
  engine::LogCapture log;
  // The refused coroutine never reaches its Sentinel, so not even "frame destroyed" gets written.
  auto h = host.StartRoutine(Forever(journal));
  EXPECT_FALSE(h);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "inactive"));
  world.Step(0.02f);
  EXPECT_TRUE(journal.empty());  // never ran a step
}

engine::Routine StopsItself(Host& h, Journal& j) {
  co_await engine::NextFrame();
  // The coroutine is running at this point, so its frame can't be destroyed under it; the stop
  // takes effect at the next wait.
  h.StopAllRoutines();
  j.push_back("after stop");  // still runs to the next wait, then ends
  co_await engine::NextFrame();
  j.push_back("never");
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
  host.StartRoutine(StopsItself(host, journal));
  Frames(3);
  EXPECT_EQ(journal, (Journal{"after stop"}));
}

engine::Routine Throws() {
  co_await engine::NextFrame();
  throw std::runtime_error("bad routine");
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithAnError) {
  engine::LogCapture log;
  auto h = host.StartRoutine(Throws());
  world.Step(0.02f);
  EXPECT_FALSE(host.IsRunning(h));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad routine"));
}

TEST_F(RoutineTest, InvokeRunsOnTheScaledClockAndStopsLikeARoutine) {
  int calls = 0;
  // A delay of 0.1 s is five frames: no call after four, one in the fifth.
  host.Invoke([&] { ++calls; }, 0.1f);
  Frames(4);
  EXPECT_EQ(calls, 0);
  world.Step(0.02f);
  EXPECT_EQ(calls, 1);

  engine::Time::SetTimeScale(0.0f);
  // The delay doesn't run down at scale 0, so the call stays pending. Stopping before the scale
  // returns to 1 shows that it is dropped and not merely held.
  host.Invoke([&] { ++calls; }, 0.1f);
  Frames(20);
  EXPECT_EQ(calls, 1);
  host.StopAllRoutines();
  engine::Time::SetTimeScale(1.0f);
  Frames(20);
  EXPECT_EQ(calls, 1);

  // With no delay the first call still waits for the next frame. Calls then come in frames 1, 6,
  // 11, 16 and 21, which adds five to the one already counted.
  auto rep = host.InvokeRepeating([&] { ++calls; }, 0.0f, 0.1f);
  Frames(21);  // at 0.02, 0.12, 0.22, 0.32, 0.42
  EXPECT_EQ(calls, 6);
  host.StopRoutine(rep);
}

}  // namespace

namespace {

// Starts a routine from OnDestroy; it must not outlive the component.
struct LastWords : engine::Component {
  Journal* j = nullptr;
  void OnDestroy() override { StartRoutine(Forever(*j)); }
};

TEST_F(RoutineTest, RoutineStartedWhileBeingDestroyedEndsWithTheComponent) {
  auto& c = world.CreateObject("x").AddComponent<LastWords>();
  c.j = &journal;
  // Takes effect without a step, so OnDestroy, the routine's start and its end all happen inside
  // this call.
  engine::Destroy(c.gameObject());
  EXPECT_EQ(journal, (Journal{"frame destroyed"}));
  EXPECT_EQ(world.routines().RunningCount(), 0u);
  Frames(2);
  EXPECT_EQ(journal, (Journal{"frame destroyed"}));
}

}  // namespace

namespace {

TEST_F(RoutineTest, NamedRoutinesAndInvokesStopTogether) {
  host.StartRoutine("Fade", Forever(journal));
  host.StartRoutine("Fade", Forever(journal));
  auto other = host.StartRoutine("Glide", Forever(journal));
  int calls = 0;
  host.Invoke([&] { ++calls; }, 0.1f);
  EXPECT_TRUE(host.IsInvoking());
  // Ends both routines of that name, and their frames are gone by the time it returns, since no
  // step comes before the count.
  host.StopRoutine(std::string("Fade"));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "frame destroyed"), 2);
  EXPECT_TRUE(host.IsRunning(other));
  host.CancelInvoke();
  EXPECT_FALSE(host.IsInvoking());
  EXPECT_TRUE(host.IsRunning(other));
  Frames(10);
  EXPECT_EQ(calls, 0);
}

}  // namespace
