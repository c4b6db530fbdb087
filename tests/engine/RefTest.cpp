/*
 * Checks that weak references to objects, components, interfaces and transforms read empty once
 * their target is destroyed. Destroying outside a frame empties them at once, while inside a frame
 * they read present until it ends. Instantiated copies get references that point into the copy.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace {

using enginetest::EngineTest;

struct ISteer {
  virtual ~ISteer() = default;
  virtual float Steer() const = 0;
};

struct Wheel : engine::Component, ISteer {
  float Steer() const override { return 0.5f; }
};

class RefTest : public EngineTest {};

TEST_F(RefTest, ReadsEmptyOnceTheTargetIsDestroyed) {
  auto& go = world.CreateObject("car");
  auto& wheel = go.AddComponent<Wheel>();
  engine::Ref<engine::GameObject> toObject(go);
  engine::Ref<Wheel> toWheel(wheel);
  engine::Ref<engine::Component> asBase = toWheel;
  // ISteer knows nothing of the engine; the reference can still follow the wheel because the
  // object behind the pointer is also a component.
  engine::Ref<ISteer> asInterface(&wheel);
  engine::Ref<Wheel> copy = toWheel;
  EXPECT_EQ(asInterface->Steer(), 0.5f);
  EXPECT_TRUE(toWheel == asBase);
  engine::Destroy(wheel);
  EXPECT_FALSE(toWheel);
  EXPECT_FALSE(asBase);
  EXPECT_FALSE(asInterface);
  EXPECT_FALSE(copy);
  // Destroying the component leaves its object, and references to that, alone.
  EXPECT_TRUE(toObject);
  engine::Destroy(go);
  EXPECT_EQ(toObject.Get(), nullptr);
  EXPECT_TRUE(toObject == nullptr);
}

TEST_F(RefTest, EmptyAndInterfaceWithoutObjectReadEmpty) {
  engine::Ref<Wheel> none;
  EXPECT_FALSE(none);
  EXPECT_TRUE(none == engine::Ref<Wheel>(nullptr));
  struct Loose : ISteer {
    float Steer() const override { return 1.0f; }
  } loose;
  engine::Ref<ISteer> r(&loose);  // not an engine object: nothing to watch
  EXPECT_FALSE(r);
}

TEST_F(RefTest, DestroyedDuringFrameReadsPresentUntilFrameEnd) {
  struct Killer : engine::Component {
    engine::Ref<engine::GameObject> victim;
    bool seenAfterDestroy = false;
    void Update() override {
      if (!victim) return;
      engine::Destroy(*victim);
      // Being present is not enough to tell that an object will survive the frame; IsDestroying
      // gives the difference.
      seenAfterDestroy = static_cast<bool>(victim) && victim->IsDestroying();
    }
  };
  auto& victim = world.CreateObject("victim");
  auto& killer = world.CreateObject("killer").AddComponent<Killer>();
  killer.victim = &victim;
  world.Step(0.02f);
  EXPECT_TRUE(killer.seenAfterDestroy);
  EXPECT_FALSE(killer.victim);
}

}  // namespace

namespace {

TEST_F(RefTest, TransformRefsWatchTheirObjectAndRemapInCopies) {
  struct Follower : engine::Component {
    engine::Ref<engine::Transform> target;
  };
  auto& rig = world.CreateObject("rig");
  auto& holder = world.CreateObject("holder", &rig.transform());
  auto& follow = rig.AddComponent<Follower>();
  follow.target = &holder.transform();
  EXPECT_EQ(follow.target.Get(), &holder.transform());
  EXPECT_EQ(rig.GetComponent<engine::Transform>(), &rig.transform());

  auto& copy = world.Instantiate(rig);
  // The copied reference leads to the copy's own "holder" child, not to the one under the original
  // rig.
  EXPECT_EQ(copy.GetComponent<Follower>()->target.Get(), copy.transform().Find("holder"));

  // The reference names a transform, yet it empties when the object owning that transform goes.
  engine::Destroy(holder);
  EXPECT_FALSE(follow.target);
}

}  // namespace
