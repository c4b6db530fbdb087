/*
 * Checks how components are found, visited, removed and destroyed through their object, its tree
 * and the whole world. Small component types carrying an id let each test compare results by
 * number, which shows order as well as membership. The fixture's world is stepped by hand, so
 * delayed destruction and changes made within a frame happen at known moments. The last test
 * follows one set of objects through disabling, deactivation, destruction and copying, so each of
 * its steps builds on the state left by the one before.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Recorder;

struct Part : engine::Component {
  int id = 0;
  explicit Part(int i) : id(i) {}
};
struct Special : Part {
  using Part::Part;
};
struct Leaf final : Part {
  using Part::Part;
};

class ComponentQueryTest : public EngineTest {};

TEST_F(ComponentQueryTest, LookupsFollowTheTreeAndSkipInactiveUnlessAsked) {
  auto& root = world.CreateObject("root");
  auto& mid = world.CreateObject("mid", &root.transform());
  auto& leaf = world.CreateObject("leaf", &mid.transform());
  mid.AddComponent<Part>(1);
  leaf.AddComponent<Special>(2);
  leaf.AddComponent<Part>(3);
  EXPECT_EQ(root.GetComponent<Part>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Part>()->id, 1);
  EXPECT_EQ(root.GetComponentInChildren<Special>()->id, 2);
  // Special 2 was added to leaf before Part 3 and matches as a derived type, so it wins over both
  // Part 3 and the farther Part 1 on mid.
  EXPECT_EQ(leaf.GetComponentInParent<Part>()->id, 2);  // itself first
  EXPECT_EQ(leaf.GetComponents<Part>().size(), 2u);
  EXPECT_EQ(root.GetComponentsInChildren<Part>().size(), 3u);
  // Leaf goes inactive along with its parent, so all three parts drop out of the plain lookups
  // even though leaf itself was never switched off.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Part>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Part>(true)->id, 1);
  EXPECT_TRUE(world.FindObjectsOfType<Part>().empty());
  EXPECT_EQ(world.FindObjectsOfType<Part>(true).size(), 3u);
}

// The walk without gathering sees what GetComponents gives, final types (matched by their exact
// type) and others alike, and skips a component on its way out.
TEST_F(ComponentQueryTest, ForEachComponentVisitsWhatGetComponentsGives) {
  auto& go = world.CreateObject("x");
  go.AddComponent<Part>(1);
  go.AddComponent<Leaf>(2);
  go.AddComponent<Special>(3);
  go.AddComponent<Leaf>(4);
  Part& leaving = go.AddComponent<Leaf>(5);
  engine::Destroy(leaving);
  // The null pointer argument only carries the type T, so the lambda can be called without
  // spelling out its template arguments. Nothing reads through it.
  auto ids = [&go]<class T>(T*) {
    std::vector<int> seen, got;
    go.ForEachComponent<T>([&](const T& p) { seen.push_back(p.id); });
    for (const T* p : go.GetComponents<T>()) got.push_back(p->id);
    // Comparing the vectors checks the order of the visit too, not just which components were
    // seen.
    EXPECT_EQ(seen, got);
    return seen;
  };
  EXPECT_EQ(ids(static_cast<Part*>(nullptr)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ids(static_cast<Leaf*>(nullptr)), (std::vector<int>{2, 4}));
  EXPECT_EQ(ids(static_cast<Special*>(nullptr)), (std::vector<int>{3}));
}

TEST_F(ComponentQueryTest, FindObjectsOfTypeListsInCreationOrder) {
  auto& a = world.CreateObject("a");
  auto& b = world.CreateObject("b");
  b.AddComponent<Part>(1);
  a.AddComponent<Part>(2);  // an earlier object, a later component
  b.AddComponent<Part>(3);
  std::vector<int> ids;
  // The order is that of the components, not of their objects: b's first part comes before a's,
  // although a was created first.
  for (Part* p : engine::FindObjectsOfType<Part>()) ids.push_back(p->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(engine::FindObjectOfType<Part>()->id, 1);
}

TEST_F(ComponentQueryTest, RemoveComponentDestroysItWithItsHooks) {
  Journal& j = journal;
  auto& go = world.CreateObject("x");
  go.AddComponent<Recorder>(j, "r");
  // Drops the notes from adding the component, so that only the hooks run by the removal are
  // compared.
  j.clear();
  EXPECT_TRUE(go.RemoveComponent<Recorder>());
  // The first call took the only Recorder, so there is nothing left to remove and the result is
  // false. No frame has to pass in between.
  EXPECT_FALSE(go.RemoveComponent<Recorder>());
  EXPECT_EQ(j, (Journal{"r.OnDisable", "r.OnDestroy"}));
  EXPECT_TRUE(go.components().empty());
}

TEST_F(ComponentQueryTest, DelayedDestroyWaitsForGameTime) {
  auto& go = world.CreateObject("smoke");
  engine::Ref<engine::GameObject> ref(go);
  engine::Destroy(go, 0.1f);
  // Four frames of 0.02 s reach 0.08 s, just short of the 0.1 s delay. The ten paused frames would
  // add 0.2 s if they counted, and the single frame after them completes the delay.
  Frames(4);
  EXPECT_TRUE(ref);
  engine::Time::SetTimeScale(0.0f);
  Frames(10);
  EXPECT_TRUE(ref);  // paused: game time stands still
  engine::Time::SetTimeScale(1.0f);
  Frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(ComponentQueryTest, CollisionHookGetsTheContact) {
  struct Bumper : engine::Component {
    engine::Collision last;
    void OnCollisionEnter(const engine::Collision& c) override { last = c; }
  };
  auto& car = world.CreateObject("car");
  auto& wall = world.CreateObject("wall");
  auto& bumper = car.AddComponent<Bumper>();
  engine::Collision c;
  c.gameObject = &wall;
  c.relativeVelocity = {0, 0, -12};
  c.point = {1, 0, 2};
  c.normal = {0, 0, 1};
  // Dispatched by hand, so the hook is tested without any physics step.
  engine::DispatchCollisionEnter(car, c);
  EXPECT_EQ(bumper.last.gameObject.Get(), &wall);
  EXPECT_FLOAT_EQ(bumper.last.relativeVelocity.z, -12.0f);
}

}  // namespace

// The per-type index behind FindObjectsOfType and Each: kinds of a base type across several
// concrete types come in creation order; disabled, inactive and destroyed ones drop out; copies
// made by Instantiate are indexed too.
struct Shape : engine::Component {
  int id = 0;
  explicit Shape(int i) : id(i) {}
};
struct Square : Shape {
  using Shape::Shape;
};
struct Circle : Shape {
  using Shape::Shape;
};
struct Unrelated : engine::Component {};
// Has no tie to Component, so looking it up must go by what the concrete component type
// implements.
struct Labelled {
  virtual ~Labelled() = default;
  virtual int label() const = 0;
};
struct Tagged : engine::Component, Labelled {
  int label() const override { return 7; }
};

std::vector<int> Ids(const std::vector<Shape*>& shapes) {
  std::vector<int> ids;
  for (const Shape* s : shapes) ids.push_back(s->id);
  return ids;
}

TEST_F(ComponentQueryTest, EachListsLiveComponentsOfAKindInCreationOrder) {
  auto& a = world.CreateObject("a");
  auto& b = world.CreateObject("b");
  a.AddComponent<Unrelated>();
  a.AddComponent<Square>(1);
  b.AddComponent<Circle>(2);
  auto& third = a.AddComponent<Square>(3);
  b.AddComponent<Shape>(4);
  EXPECT_EQ(Ids(world.Each<Shape>()), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(world.Each<Square>().size(), 2u);
  EXPECT_EQ(world.FindObjectOfType<Shape>()->id, 1);

  third.SetEnabled(false);  // Each needs enabled; FindObjectsOfType does not
  EXPECT_EQ(Ids(world.Each<Shape>()), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Ids(world.FindObjectsOfType<Shape>()), (std::vector<int>{1, 2, 3, 4}));
  b.SetActive(false);
  // Deactivating b hides 2 and 4, and 3 is still disabled from before, which leaves only 1.
  EXPECT_EQ(Ids(world.Each<Shape>()), (std::vector<int>{1}));
  // Brings 2 and 4 back into the index, so that their absence in the next check can only come from
  // the destruction.
  b.SetActive(true);

  // Marked for destruction during a frame: gone from the index at once, freed at its end.
  struct Remover : engine::Component {
    engine::GameObject* victim = nullptr;
    std::vector<int> seen;
    void Update() override {
      if (!victim) return;
      engine::Destroy(*victim);
      // Cleared so that later frames return early and keep the recorded list.
      victim = nullptr;
      // Read in the same Update as the Destroy call, before the frame has ended.
      seen = Ids(world().Each<Shape>());
    }
  };
  auto& remover = world.CreateObject("remover").AddComponent<Remover>();
  remover.victim = &b;
  Frames(1);
  EXPECT_EQ(remover.seen, (std::vector<int>{1}));

  auto& copy = world.Instantiate(a);
  EXPECT_EQ(Ids(world.Each<Shape>()), (std::vector<int>{1, 1}));  // the disabled 3 is copied disabled
  // The copied squares are the newest, so the last entry belongs to the copy, which has no parent
  // and is its own root. Disabled squares are listed as well, so this entry is the copied 3.
  EXPECT_EQ(&world.FindObjectsOfType<Square>().back()->gameObject().transform().root(), &copy.transform());
  // An interface that components implement is found the same way.
  world.CreateObject("t").AddComponent<Tagged>();
  ASSERT_EQ(world.Each<Labelled>().size(), 1u);
  EXPECT_EQ(world.Each<Labelled>().front()->label(), 7);
}
