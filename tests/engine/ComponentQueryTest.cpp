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
  EXPECT_EQ(leaf.GetComponentInParent<Part>()->id, 2);  // itself first
  EXPECT_EQ(leaf.GetComponents<Part>().size(), 2u);
  EXPECT_EQ(root.GetComponentsInChildren<Part>().size(), 3u);
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Part>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Part>(true)->id, 1);
  EXPECT_TRUE(world.FindObjectsOfType<Part>().empty());
  EXPECT_EQ(world.FindObjectsOfType<Part>(true).size(), 3u);
}

TEST_F(ComponentQueryTest, FindObjectsOfTypeListsInCreationOrder) {
  auto& a = world.CreateObject("a");
  auto& b = world.CreateObject("b");
  b.AddComponent<Part>(1);
  a.AddComponent<Part>(2);  // an earlier object, a later component
  b.AddComponent<Part>(3);
  std::vector<int> ids;
  for (Part* p : engine::FindObjectsOfType<Part>()) ids.push_back(p->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(engine::FindObjectOfType<Part>()->id, 1);
}

TEST_F(ComponentQueryTest, RemoveComponentDestroysItWithItsHooks) {
  Journal& j = journal;
  auto& go = world.CreateObject("x");
  go.AddComponent<Recorder>(j, "r");
  j.clear();
  EXPECT_TRUE(go.RemoveComponent<Recorder>());
  EXPECT_FALSE(go.RemoveComponent<Recorder>());
  EXPECT_EQ(j, (Journal{"r.OnDisable", "r.OnDestroy"}));
  EXPECT_TRUE(go.components().empty());
}

TEST_F(ComponentQueryTest, DelayedDestroyWaitsForGameTime) {
  auto& go = world.CreateObject("smoke");
  engine::Ref<engine::GameObject> ref(go);
  engine::Destroy(go, 0.1f);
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
  engine::DispatchCollisionEnter(car, c);
  EXPECT_EQ(bumper.last.gameObject.Get(), &wall);
  EXPECT_FLOAT_EQ(bumper.last.relativeVelocity.z, -12.0f);
}

}  // namespace
