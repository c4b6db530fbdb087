// Random sequences of what game code does (create, parent, activate, enable, destroy,
// instantiate, routines), from hooks and from outside frames, checking after each step that
// every component's hooks stay balanced. Run under the sanitizers it also finds dangling use.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "EngineFixture.h"

namespace {

using enginetest::EngineTest;

// How often each hook of one component has run. Between steps enable minus disable must be 0 or 1,
// and awake and start may not pass 1.
struct Counts {
  int awake = 0, enable = 0, disable = 0, start = 0, destroy = 0;
};

class Chaos;

// State shared by all components and routines of one run. They hold its address, so it must
// outlive them. Entries in counts stay after their component is destroyed, because the final check
// reads them.
struct Arena {
  std::mt19937 rng;
  std::map<int, Counts> counts;  // by component serial
  int nextSerial = 0;
  std::vector<engine::Ref<engine::GameObject>> objects;
  engine::World* world = nullptr;

  // Both bounds are inclusive, so Pick(3) gives 0, 1 or 2; n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // Gives null for an empty list, and also when the picked object has been destroyed since the
  // list was last purged, so callers test the result.
  engine::GameObject* Any() {
    if (objects.empty()) return nullptr;
    return objects[static_cast<std::size_t>(Pick(static_cast<int>(objects.size())))].Get();
  }
  void RandomAct();
};

// Every pass waits once before it may act, so the loop cannot spin within a frame.
engine::Routine Wander(Arena& arena) {
  for (;;) {
    switch (arena.Pick(3)) {
      case 0: co_await engine::NextFrame(); break;
      case 1: co_await engine::WaitForSeconds(0.03f); break;
      default: co_await engine::WaitForFixedUpdate(); break;
    }
    if (arena.Pick(4) == 0) arena.RandomAct();
  }
}

class Chaos : public engine::Component {
 public:
  explicit Chaos(Arena& a) : m_Arena(&a), m_Serial(a.nextSerial++) {}
  // A copy takes a fresh serial; sharing the original's would add up the hooks of two components
  // and break the balance check.
  Chaos(const Chaos& other) : Component(other), m_Arena(other.m_Arena), m_Serial(m_Arena->nextSerial++) {}

  void Awake() override { ++C().awake; }
  void OnEnable() override {
    ++C().enable;
    if (m_Arena->Pick(8) == 0) StartRoutine(Wander(*m_Arena));
  }
  void Start() override { ++C().start; }
  void Update() override {
    if (m_Arena->Pick(10) == 0) m_Arena->RandomAct();
  }
  void OnDisable() override { ++C().disable; }
  void OnDestroy() override {
    ++C().destroy;
    // May create objects while others are being torn down, which is why the teardown in the test
    // works in rounds.
    if (m_Arena->Pick(6) == 0) m_Arena->RandomAct();
  }
  int serial() const { return m_Serial; }
  engine::Ref<engine::GameObject> friendObject;  // copied and remapped by Instantiate

 private:
  // The first access creates a zeroed entry.
  Counts& C() { return m_Arena->counts[m_Serial]; }
  Arena* m_Arena;
  int m_Serial;
};

void Arena::RandomAct() {
  engine::GameObject* target = Any();
  // Creation holds two of the eleven numbers, so it comes up twice as often as each other action;
  // the default case stands for 10.
  switch (Pick(11)) {
    case 0:
    case 1: {
      auto& go = world->CreateObject("o", target && Pick(2) ? &target->transform() : nullptr);
      // Deactivated before the component is added, so that some components start out on an
      // inactive object and have not been woken yet.
      if (Pick(3) == 0) go.SetActive(false);
      go.AddComponent<Chaos>(*this);
      objects.emplace_back(go);
      break;
    }
    case 2:
      if (target) target->SetActive(!target->activeSelf());
      break;
    case 3:
      if (target)
        if (auto* c = target->GetComponent<Chaos>()) c->SetEnabled(!c->enabled());
      break;
    case 4:
      if (target) engine::Destroy(*target);
      break;
    case 5:
      if (target)
        if (auto* c = target->GetComponent<Chaos>()) engine::Destroy(*c);
      break;
    case 6:
      // The cap holds growth back, since a copy can bring a whole subtree along.
      if (target && objects.size() < 200) objects.emplace_back(world->Instantiate(*target));
      break;
    case 7:
      if (target) {
        engine::GameObject* other = Any();
        // A null parent turns the object into a root. The pick may also be a descendant of the
        // target, which would form a loop.
        target->transform().SetParent(other && other != target ? &other->transform() : nullptr, Pick(2) == 0);
      }
      break;
    case 8:
      if (target)
        if (auto* c = target->GetComponent<Chaos>()) {
          engine::GameObject* other = Any();
          c->friendObject = other;
          if (other && other->activeInHierarchy()) c->StartRoutine(Wander(*this));
        }
      break;
    case 9:
      // One in eight of these turns loads a scene; the others only purge the list and perhaps mark
      // an object to survive loads.
      if (Pick(8) == 0)
        world->scenes().LoadScene(Pick(2) ? "A" : "B", Pick(2) ? engine::LoadSceneMode::Single
                                                               : engine::LoadSceneMode::Additive);
      std::erase_if(objects, [](const engine::Ref<engine::GameObject>& r) { return !r; });
      target = Any();  // the load may have destroyed the one picked before
      if (Pick(2) == 0 && target) engine::DontDestroyOnLoad(*target);
      break;
    default:
      if (target) target->AddComponent<Chaos>(*this);
      break;
  }
  std::erase_if(objects, [](const engine::Ref<engine::GameObject>& r) { return !r; });
}

class RandomOpsTest : public EngineTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomOpsTest, HooksStayBalancedUnderRandomOperations) {
  engine::Log::SetPrinting(false);  // refusals (inactive objects, loops) are expected here
  // Declared before the guard below and so destroyed after it: printing stays off during the
  // teardown too, even when an assertion returns early.
  struct PrintAgain {
    ~PrintAgain() { engine::Log::SetPrinting(true); }
  } printAgain;
  Arena arena;
  arena.rng.seed(GetParam());
  arena.world = &world;
  // Destroys everything while the arena lives, also when an assertion ends the test early.
  // OnDestroy may create objects again, hence the rounds.
  auto tearDown = [&] {
    // The limit ends the loop even if OnDestroy keeps creating objects.
    for (int round = 0; round < 50 && world.ObjectCount() > 0; ++round) {
      std::vector<engine::Ref<engine::GameObject>> roots;
      for (engine::GameObject* r : world.RootObjects()) roots.emplace_back(r);
      for (auto& r : roots)
        if (r) engine::Destroy(*r);  // an earlier one's OnDestroy may have taken it
    }
  };
  struct Guard {
    std::function<void()> fn;
    // Covers an early return from a failed assertion. After a full run the explicit call has
    // already emptied the world and this one finds nothing to do.
    ~Guard() { fn(); }
  } guard{tearDown};
  for (const char* name : {"A", "B"})
    world.scenes().Register(name, [&arena](engine::World& w) {
      auto& go = w.CreateObject("scene root");
      go.AddComponent<Chaos>(arena);
      arena.objects.emplace_back(go);
    });
  for (int step = 0; step < 1500; ++step) {
    if (step % 3 == 0) {
      // Every third step is a frame, the other two act from outside one. A quarter of the frames
      // are longer, at 0.05.
      world.Step(arena.Pick(4) == 0 ? 0.05f : 0.02f);
    } else {
      arena.RandomAct();
    }
    for (Chaos* c : world.FindObjectsOfType<Chaos>(true)) {
      const Counts& k = arena.counts[c->serial()];
      // Three enables and two disables give 1, and such a component must report itself active and
      // enabled.
      const int live = k.enable - k.disable;
      ASSERT_TRUE(live == 0 || live == 1) << "step " << step;
      ASSERT_EQ(live == 1, c->isActiveAndEnabled()) << "step " << step;
      ASSERT_LE(k.awake, 1);
      ASSERT_LE(k.start, 1);
      ASSERT_EQ(k.destroy, 0);
    }
  }
  arena.objects.clear();
  // Taken before the teardown, whose OnDestroy hooks can add components and raise the number.
  const auto before = arena.counts.size();
  tearDown();
  ASSERT_EQ(world.ObjectCount(), 0u);
  for (const auto& [serial, k] : arena.counts) {
    ASSERT_EQ(k.enable, k.disable) << serial;
    ASSERT_LE(k.destroy, 1) << serial;
    // A component that woke is destroyed exactly once, and one that never woke gets no OnDestroy.
    ASSERT_EQ(k.destroy, k.awake) << serial;
  }
  // Guards against a run that created too little for the checks above to mean much.
  EXPECT_GT(before, 50u);
}

// Fixed seeds let a failing sequence be run again.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomOpsTest, ::testing::Values(1u, 12345u, 777u, 4242u, 99u));

}  // namespace
