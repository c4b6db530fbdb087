/*
 * Checks that Instantiate copies a whole object tree, points references within the tree at the
 * copied parts, and leaves references to outside objects alone. Most tests start from the inactive
 * car built by MakeTemplate, whose components have never woken. Others copy an active tree to see
 * the order of the hooks, or components that cannot be copied in the ordinary way. Objects are
 * found again in the copy by their path below its root.
 */
#include <gtest/gtest.h>

#include <optional>

#include "EngineFixture.h"
#include "platform/engine/Fresh.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Recorder;

struct Wheel : engine::Component {
  float grip = 1.0f;
};

// Holds Refs of every kind: inside the tree (remapped), outside (kept), in containers.
struct Car : engine::Component {
  engine::Ref<Wheel> front;
  std::vector<engine::Ref<Wheel>> wheels;
  std::optional<engine::Ref<engine::GameObject>> body;
  engine::Ref<engine::GameObject> track;  // outside the car
  // Each copy starts with an event of its own, so subscribers of the original do not hear the
  // copy.
  engine::Fresh<engine::Event<int>> onLap;
  // An ordinary field that is copied along, so a count of 1 after activation relies on the
  // template never having woken.
  int woke = 0;
  void Awake() override { ++woke; }
};

class InstantiateTest : public EngineTest {
 protected:
  engine::GameObject& MakeTemplate() {
    auto& tmpl = world.CreateObject("CarTemplate");
    // Must come before the components are added, or they would wake in the template.
    tmpl.SetActive(false);
    auto& body = world.CreateObject("Body", &tmpl.transform());
    auto& wheelA = world.CreateObject("WheelA", &body.transform());
    auto& wheelB = world.CreateObject("WheelB", &body.transform());
    wheelA.transform().SetLocalPosition({1, 0, 2});
    auto& a = wheelA.AddComponent<Wheel>();
    a.grip = 0.7f;
    auto& b = wheelB.AddComponent<Wheel>();
    auto& car = tmpl.AddComponent<Car>();
    car.front = &a;
    car.wheels = {&a, &b};
    car.body = engine::Ref<engine::GameObject>(body);
    // Created without a parent, which puts it outside the template's tree.
    car.track = &world.CreateObject("Track");
    return tmpl;
  }
};

TEST_F(InstantiateTest, DeepCopyRemapsInnerRefsAndKeepsOuterOnes) {
  auto& tmpl = MakeTemplate();
  Car& original = *tmpl.GetComponent<Car>();
  int lapsSeen = 0;
  auto sub = original.onLap->Subscribe([&](int) { ++lapsSeen; });

  auto& copy = world.Instantiate(tmpl);
  Car* car = copy.GetComponent<Car>();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car, &original);
  Wheel* copiedFront = copy.transform().Find("Body/WheelA")->gameObject().GetComponent<Wheel>();
  EXPECT_EQ(car->front.Get(), copiedFront);
  EXPECT_FLOAT_EQ(copiedFront->grip, 0.7f);
  EXPECT_EQ(car->wheels[1].Get(), copy.transform().Find("Body/WheelB")->gameObject().GetComponent<Wheel>());
  EXPECT_EQ(car->body->Get(), &copy.transform().Find("Body")->gameObject());
  EXPECT_EQ(car->track.Get(), original.track.Get());  // outside the tree: unchanged
  // Only the copy's references are rewritten; the original still points at its own wheel.
  EXPECT_EQ(original.front.Get(), tmpl.transform().Find("Body/WheelA")->gameObject().GetComponent<Wheel>());
  EXPECT_FLOAT_EQ(copy.transform().Find("Body/WheelA")->localPosition().x, 1.0f);
  car->onLap->Raise(1);  // the copy's event is its own
  EXPECT_EQ(lapsSeen, 0);
}

TEST_F(InstantiateTest, InactiveTemplateGivesInactiveCopyThatWakesWhenActivated) {
  auto& tmpl = MakeTemplate();
  auto& copy = world.Instantiate(tmpl);
  Car* car = copy.GetComponent<Car>();
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_EQ(car->woke, 0);
  copy.SetActive(true);
  EXPECT_EQ(car->woke, 1);
  EXPECT_EQ(tmpl.GetComponent<Car>()->woke, 0);  // the template stays asleep
  // The template is inactive and is skipped, so the one Car found is the copy.
  EXPECT_EQ(world.FindObjectsOfType<Car>().size(), 1u);
}

TEST_F(InstantiateTest, ActiveSceneObjectAsTemplateCopiesWithPoseAndWakesInTreeOrder) {
  Journal& j = journal;
  auto& row = world.CreateObject("Row");
  row.AddComponent<Recorder>(j, "row");
  auto& label = world.CreateObject("Label", &row.transform());
  label.AddComponent<Recorder>(j, "label");
  auto& list = world.CreateObject("List");
  // Forgets the hooks of the originals, leaving only those run by the copy.
  j.clear();
  auto& copy = world.Instantiate(row, {5, 0, 0}, engine::Transform::Euler({0, 90, 0}), &list.transform());
  // The parent finishes both Awake and OnEnable before its child begins.
  EXPECT_EQ(j, (Journal{"row.Awake", "row.OnEnable", "label.Awake", "label.OnEnable"}));
  EXPECT_EQ(copy.transform().parent(), &list.transform());
  EXPECT_NEAR(copy.transform().position().x, 5.0f, 1e-5f);
  // A quarter turn about y swings forward from +z to +x.
  EXPECT_NEAR(copy.transform().forward().x, 1.0f, 1e-5f);
}

TEST_F(InstantiateTest, InstantiateFromComponentReturnsTheCopiedComponent) {
  auto& tmpl = MakeTemplate();
  // Copies the whole object and returns the component that matches the one passed in.
  Car* car = world.Instantiate(*tmpl.GetComponent<Car>());
  ASSERT_NE(car, nullptr);
  EXPECT_NE(car, tmpl.GetComponent<Car>());
  EXPECT_EQ(car->name(), "CarTemplate");
}

TEST_F(InstantiateTest, ComponentThatCannotBeCopiedIsLoggedAndLeftOut) {
  // The unique_ptr member deletes the copy constructor, and without a Clone of its own the
  // component cannot be duplicated.
  struct Unique : engine::Component {
    std::unique_ptr<int> owned = std::make_unique<int>(1);
  };
  struct Cloned : engine::Component {
    std::unique_ptr<int> owned = std::make_unique<int>(2);
    // Builds a new component with its own int and copies the value across, so the two never share
    // ownership.
    std::unique_ptr<engine::Component> Clone() const override {
      auto c = std::make_unique<Cloned>();
      *c->owned = *owned;
      return c;
    }
  };
  auto& go = world.CreateObject("x");
  go.AddComponent<Unique>();
  go.AddComponent<Cloned>();
  engine::LogCapture log;
  auto& copy = world.Instantiate(go);
  // Only the component is dropped: the object and its other component are still copied, and the
  // error is logged.
  EXPECT_EQ(copy.GetComponent<Unique>(), nullptr);
  ASSERT_NE(copy.GetComponent<Cloned>(), nullptr);
  EXPECT_EQ(*copy.GetComponent<Cloned>()->owned, 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be copied"));
}

}  // namespace
