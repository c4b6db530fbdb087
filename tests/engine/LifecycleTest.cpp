/*
 * Steps a world by hand and compares the component hooks that ran with an exact expected sequence.
 * The fixture's journal is shared by the recorders, probes and routines of a test, so their
 * entries interleave in call order. Adding a component to an active object already writes Awake
 * and OnEnable, so several tests clear the journal after setup. The cases cover frame phases,
 * deferred and immediate destruction, activation, late additions, throwing hooks, world shutdown
 * and physics dispatch.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsHooks.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Recorder;
using enginetest::Only;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, CreationCallsAwakeThenOnEnablePerComponentAndStartBeforeFirstUpdate) {
  Journal& j = journal;
  auto& go = world.CreateObject("car");
  go.AddComponent<Recorder>(j, "a");
  go.AddComponent<Recorder>(j, "b");
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  j.clear();
  world.Step(0.02f);
  // A step of 0.02 gives one FixedUpdate here. Each phase visits both components before the next
  // phase begins; a does not run through its whole frame first.
  EXPECT_EQ(j, (Journal{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                        "a.LateUpdate", "b.LateUpdate"}));
  j.clear();
  world.Step(0.02f);
  EXPECT_EQ(std::count(j.begin(), j.end(), "a.Start"), 0);
}

struct PhysicsProbe : engine::IPhysicsStep {
  Journal* journal;
  engine::GameObject* target = nullptr;
  engine::GameObject* other = nullptr;
  void Step(float dt) override {
    // Adding 0.5 before the cast rounds to whole milliseconds: 0.02 gives about 20.5 and prints
    // 20. Without it a product just under 20 would print 19.
    journal->push_back("physics " + std::to_string(static_cast<int>(dt * 1000.0f + 0.5f)));
    if (target) {
      engine::Collision c;
      c.gameObject = other;
      c.relativeVelocity = {3.0f, 0.0f, 0.0f};
      // The collision is dispatched from inside the physics step, so its hook lands between the
      // "physics" entry and whatever the world runs after physics.
      engine::DispatchCollisionEnter(*target, c);
    }
  }
};

// The wait comes before the first entry, so starting the routine writes nothing; each resume then
// adds one line.
engine::Routine FrameWaiter(Journal& j) {
  for (;;) {
    co_await engine::NextFrame();
    j.push_back("routine.frame");
  }
}

engine::Routine FixedWaiter(Journal& j) {
  for (;;) {
    co_await engine::WaitForFixedUpdate();
    j.push_back("routine.fixed");
  }
}

TEST_F(LifecycleTest, FrameRunsPhasesInTheDocumentedOrder) {
  Journal& j = journal;
  PhysicsProbe physics;
  physics.journal = &j;
  world.SetPhysicsStep(&physics);
  auto& go = world.CreateObject("car");
  auto& other = world.CreateObject("wall");
  auto& rec = go.AddComponent<Recorder>(j, "a");
  rec.StartRoutine(FrameWaiter(j));
  rec.StartRoutine(FixedWaiter(j));
  physics.target = &go;
  physics.other = &other;
  j.clear();

  world.Step(0.04f);  // two fixed steps
  // The 0.04 is split into two rounds of FixedUpdate, physics, collision hook and fixed routine.
  // Update, the frame routine and LateUpdate follow once, after both rounds.
  EXPECT_EQ(j, (Journal{"a.Start", "a.FixedUpdate", "physics 20", "a.OnCollisionEnter", "routine.fixed",
                        "a.FixedUpdate", "physics 20", "a.OnCollisionEnter", "routine.fixed", "a.Update",
                        "routine.frame", "a.LateUpdate"}));
  // The probe is a local of this test while the world belongs to the fixture, so the pointer must
  // be taken back before the probe goes out of scope.
  world.SetPhysicsStep(nullptr);
}

// Destroys its own object in Update and writes what it sees meanwhile.
class SelfDestroyer : public engine::Component {
 public:
  // Keeps plain pointers to both arguments, so the journal and the watched reference must outlive
  // the component.
  SelfDestroyer(Journal& j, engine::Ref<engine::GameObject>& watch) : m_J(&j), m_Watch(&watch) {}
  void Update() override {
    engine::Destroy(gameObject());
    // Destroy has only marked the object at this point, so the reference still reads as present.
    m_J->push_back(*m_Watch ? "still there" : "gone");
  }
  void LateUpdate() override { m_J->push_back("late"); }
  void OnDisable() override { m_J->push_back("disable"); }
  void OnDestroy() override { m_J->push_back("destroy"); }

 private:
  Journal* m_J;
  engine::Ref<engine::GameObject>* m_Watch;
};

TEST_F(LifecycleTest, DestroyDuringFrameIsDeferredToItsEndAndHooksRunOnce) {
  Journal& j = journal;
  auto& go = world.CreateObject("bomb");
  engine::Ref<engine::GameObject> ref(go);
  engine::Ref<SelfDestroyer> comp(go.AddComponent<SelfDestroyer>(j, ref));
  auto& late = world.CreateObject("later").AddComponent<Recorder>(j, "r");
  (void)late;
  j.clear();
  world.Step(0.02f);
  // Usable until the end of the frame, but no further per-frame hooks once marked.
  EXPECT_EQ(Only(j, "still"), (Journal{"still there"}));
  // std::count compares whole strings, so "r.LateUpdate" does not match and only SelfDestroyer
  // could have written "late".
  EXPECT_EQ(std::count(j.begin(), j.end(), "late"), 0);
  EXPECT_EQ(std::count(j.begin(), j.end(), "disable"), 1);
  EXPECT_EQ(std::count(j.begin(), j.end(), "destroy"), 1);
  // Destruction comes after LateUpdate of the others.
  auto pos = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
  // For a missing entry pos gives the journal's size, which could pass as a late position. The
  // counts above rule that out for "disable" and "destroy".
  EXPECT_LT(pos("r.LateUpdate"), pos("disable"));
  EXPECT_LT(pos("disable"), pos("destroy"));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
  // A further frame must find nothing left to destroy.
  world.Step(0.02f);
  EXPECT_EQ(std::count(j.begin(), j.end(), "destroy"), 1);
}

TEST_F(LifecycleTest, DestroyOutsideFrameIsImmediateAndTakesChildren) {
  Journal& j = journal;
  auto& parent = world.CreateObject("parent");
  auto& child = world.CreateObject("child", &parent.transform());
  child.AddComponent<Recorder>(j, "c");
  engine::Ref<engine::GameObject> childRef(child);
  j.clear();
  engine::Destroy(parent);
  // Only the child carries a recorder, so these entries prove that destroying the parent reached
  // it, without any Step in between.
  EXPECT_EQ(j, (Journal{"c.OnDisable", "c.OnDestroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world.ObjectCount(), 0u);
}

// Destroys its object from Awake, outside any frame: happens once the outer call returns.
class DiesInAwake : public engine::Component {
 public:
  explicit DiesInAwake(Journal& j) : m_J(&j) {}
  void Awake() override {
    engine::Destroy(gameObject());
    // The mark is set as soon as Destroy returns, while OnDestroy has to wait until Awake has
    // finished.
    m_J->push_back(IsDestroying() ? "marked" : "unmarked");
  }
  void OnDestroy() override { m_J->push_back("destroy"); }

 private:
  Journal* m_J;
};

TEST_F(LifecycleTest, DestroyFromHookOutsideFrameHappensWhenTheOuterCallReturns) {
  Journal& j = journal;
  auto& go = world.CreateObject("x");
  engine::Ref<engine::GameObject> ref(go);
  // The returned reference is not kept: by the time AddComponent returns, the component is already
  // destroyed.
  go.AddComponent<DiesInAwake>(j);
  EXPECT_EQ(j, (Journal{"marked", "destroy"}));
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, EnabledFlagAndActivationDriveOnEnableOnDisable) {
  Journal& j = journal;
  auto& parent = world.CreateObject("parent");
  auto& child = world.CreateObject("child", &parent.transform());
  auto& rec = child.AddComponent<Recorder>(j, "c");
  j.clear();
  rec.SetEnabled(false);
  rec.SetEnabled(false);  // no change, no hook
  rec.SetEnabled(true);
  parent.SetActive(false);
  // Deactivating the parent changes the child's state in the hierarchy but leaves the child's own
  // flag alone, which is why reactivating the parent is enough to bring it back.
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  parent.SetActive(true);
  // The first pair comes from the component's flag, the second from the parent's activation.
  EXPECT_EQ(j, (Journal{"c.OnDisable", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndDisabledComponentNeverStarts) {
  Journal& j = journal;
  auto& go = world.CreateObject("later");
  go.SetActive(false);
  auto& a = go.AddComponent<Recorder>(j, "a");
  auto& b = go.AddComponent<Recorder>(j, "b");
  b.SetEnabled(false);
  Frames(2);
  EXPECT_TRUE(j.empty());
  go.SetActive(true);
  // The disabled b still gets Awake, since that depends on the object alone; OnEnable also needs
  // the component's own flag.
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "b.Awake"}));
  j.clear();
  world.Step(0.02f);
  EXPECT_EQ(Only(j, "b"), Journal{});
  EXPECT_EQ(Only(j, "a.Start"), (Journal{"a.Start"}));
  b.SetEnabled(true);
  // Drops the OnEnable entry that enabling b has just written; Start waits for the next step.
  j.clear();
  world.Step(0.02f);
  EXPECT_EQ(Only(j, "b.Start"), (Journal{"b.Start"}));
  (void)a;
}

// Adds a component during Update; the newcomer starts next frame and updates from then on.
class Spawner : public engine::Component {
 public:
  explicit Spawner(Journal& j) : m_J(&j) {}
  void Update() override {
    // Without the flag every Update would add another recorder.
    if (!m_Done) gameObject().AddComponent<Recorder>(*m_J, "new");
    m_Done = true;
  }

 private:
  Journal* m_J;
  bool m_Done = false;
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
  Journal& j = journal;
  world.CreateObject("s").AddComponent<Spawner>(j);
  world.Step(0.02f);
  // Awake and OnEnable ran inside AddComponent, but the newcomer gets neither Start, Update nor
  // LateUpdate in the frame that added it.
  EXPECT_EQ(j, (Journal{"new.Awake", "new.OnEnable"}));
  j.clear();
  world.Step(0.02f);
  EXPECT_EQ(j, (Journal{"new.Start", "new.FixedUpdate", "new.Update", "new.LateUpdate"}));
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : engine::Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  Journal& j = journal;
  world.CreateObject("t").AddComponent<Thrower>();
  world.CreateObject("r").AddComponent<Recorder>(j, "r");
  // The capture has to be open before the step that throws.
  engine::LogCapture log;
  world.Step(0.02f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
  EXPECT_EQ(Only(j, "r.Update"), (Journal{"r.Update"}));
}

TEST_F(LifecycleTest, WorldShutdownDestroysEverythingOnce) {
  Journal& j = journal;
  {
    engine::GameContext other;
    // Locals are destroyed in reverse order, so the scope ends first and then the context takes
    // its world down, which writes the last two entries.
    engine::ContextScope s(other);
    other.Get<engine::World>().CreateObject("x").AddComponent<Recorder>(j, "x");
  }
  EXPECT_EQ(j, (Journal{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnDestroy"}));
}

TEST_F(LifecycleTest, PhysicsHooksReachDisabledComponentsButNotInactiveObjects) {
  Journal& j = journal;
  auto& go = world.CreateObject("car");
  auto& other = world.CreateObject("zone");
  auto& rec = go.AddComponent<Recorder>(j, "a");
  rec.SetEnabled(false);
  j.clear();
  engine::DispatchTriggerEnter(go, other);
  engine::DispatchTriggerExit(go, other);
  go.SetActive(false);
  engine::DispatchTriggerEnter(go, other);
  // The third dispatch leaves no entry because the object is inactive by then. SetActive(false)
  // adds no OnDisable either, as the component was already disabled.
  EXPECT_EQ(j, (Journal{"a.OnTriggerEnter", "a.OnTriggerExit"}));
}

}  // namespace
