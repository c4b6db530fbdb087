// Instantiate copies of the kit's components: settings come along, what a component learned
// while it ran (its car, its zone, its listeners, its duplicate flag) starts afresh.

#include "engine/EngineFixture.h"
#include "platform/engine/PhysicsHooks.h"
#include "platform/kit/AIControlBase.h"
#include "platform/kit/CarController.h"
#include "platform/kit/LimitSpeedTriggerZone.h"
#include "platform/kit/PositioningCar.h"
#include "platform/kit/Singleton.h"
#include "platform/kit/UserControl.h"
#include "platform/kit/Wheel.h"
#include "platform/kit/detail/CollisionRelay.h"

namespace {

using KitCopies = enginetest::EngineTest;

// Settings are copied but the slip state and the trail are not. A copied trail reference would
// leave two wheels holding one trail object.
TEST_F(KitCopies, WheelKeepsItsSettingsAndForgetsItsStateAndTrail) {
  auto& car = world.CreateObject("car");
  auto& wheelObject = world.CreateObject("wheel", &car.transform());
  auto& wheel = wheelObject.AddComponent<kit::Wheel>();
  wheel.Position = kit::WheelPosition::RearRight;
  wheel.SlipThresholdForParticles = 0.7f;
  wheel.TrailOffset = {0.0f, 0.1f, 0.0f};
  kit::WheelState sliding;
  sliding.SidewaysSlip = 0.9f;
  sliding.Sliding = true;
  // The source is made to slide before copying, so a state that leaked into the copy would show.
  wheel.SetState(sliding);
  auto& trail = world.CreateObject("trail");
  *wheel.Trail = engine::Ref<engine::GameObject>(trail);
  kit::Wheel* copy = world.Instantiate(wheel);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Position, kit::WheelPosition::RearRight);
  EXPECT_FLOAT_EQ(copy->SlipThresholdForParticles, 0.7f);
  EXPECT_FLOAT_EQ(copy->TrailOffset.y, 0.1f);
  EXPECT_FALSE(copy->State().Sliding);
  EXPECT_FLOAT_EQ(copy->State().SidewaysSlip, 0.0f);
  // Trail is a holder around a Ref, so this looks at the Ref inside it, which must be empty.
  EXPECT_FALSE(*copy->Trail);
}

TEST_F(KitCopies, UserControlKeepsItsAxesAndFindsItsOwnCar) {
  auto& go = world.CreateObject("player");
  auto& input = go.AddComponent<kit::UserControl>();
  input.HorizontalAxis = "Steer";
  input.HandBrakeButton = "Fire1";
  // Instantiating a component gives back the matching component on a new object, not a second one
  // on the player.
  kit::UserControl* copy = world.Instantiate(input);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->HorizontalAxis, "Steer");
  // This axis was not changed above, so the copy has to show its default.
  EXPECT_EQ(copy->VerticalAxis, "Vertical");
  EXPECT_EQ(copy->HandBrakeButton, "Fire1");
  EXPECT_EQ(copy->Car(), nullptr);  // no car on the copy's object
}

class Driver : public kit::AIControlBase {};

// The zone a driver is in belongs to that driver. The copy is made while the original is limited,
// then gets an exit for the same zone, which must affect neither of them.
TEST_F(KitCopies, AiDriverCopyStartsOutsideEveryZone) {
  auto& zone = world.CreateObject("zone");
  zone.AddComponent<kit::LimitSpeedTriggerZone>(40.0f, true);
  auto& driver = world.CreateObject("ai").AddComponent<Driver>();
  engine::DispatchTriggerEnter(driver.gameObject(), zone);
  ASSERT_TRUE(driver.HasLimit());
  Driver* copy = world.Instantiate(driver);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->HasLimit());
  engine::DispatchTriggerExit(copy->gameObject(), zone);  // leaving a zone it never entered: nothing
  EXPECT_TRUE(driver.HasLimit());
}

// The unnamed namespace makes this a different type from the Manager in KitComponentsTest.cpp, so
// the two have separate instances even within one test program.
class Manager : public kit::Singleton<Manager> {};

TEST_F(KitCopies, SingletonTemplateCopyKeepsKeepAliveAndWinsWhenAlone) {
  auto& tmpl = world.CreateObject("manager template");
  // An inactive template does not claim the instance, and its copy starts inactive too. The copy
  // can thus be inspected before activation makes it the instance and moves it to the kept-alive
  // scene.
  tmpl.SetActive(false);
  tmpl.AddComponent<Manager>().KeepAlive = true;
  engine::GameObject& copy = world.Instantiate(tmpl);
  Manager* m = copy.GetComponent<Manager>();
  EXPECT_TRUE(m->KeepAlive);
  EXPECT_FALSE(m->IsDuplicate());
  copy.SetActive(true);
  EXPECT_EQ(Manager::Instance(), m);
  EXPECT_EQ(copy.sceneHandle(), engine::kKeepAliveSceneHandle);
}

// The relay's event must not be shared between copies, or a hit on one car would be heard by the
// listeners of another.
TEST_F(KitCopies, CollisionRelayCopyHasNoListeners) {
  auto& go = world.CreateObject("car");
  auto& relay = kit::detail::CollisionRelay::On(go);
  int heard = 0;
  engine::Subscription s = relay.Collided->Subscribe([&](const engine::Collision&) { ++heard; });
  kit::detail::CollisionRelay* copy = world.Instantiate(relay);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->Collided->HasSubscribers());
  engine::Collision hit;
  engine::DispatchCollisionEnter(copy->gameObject(), hit);
  EXPECT_EQ(heard, 0);
  // The same hit on the original does reach the listener, which shows that the zero above was not
  // due to a dead subscription.
  engine::DispatchCollisionEnter(go, hit);
  EXPECT_EQ(heard, 1);
}

// Lap count and locality are settings and come along. The finished flag, completed laps, car and
// listeners belong to the run, so the copy has none of them.
TEST_F(KitCopies, PositioningCarKeepsItsLapsAndStartsOnTheGridWithNoListeners) {
  auto& go = world.CreateObject("car");
  auto& positioning = go.AddComponent<kit::PositioningCar>();
  positioning.SetLapsCount(5);
  positioning.SetIsLocal(false);
  int laps = 0;
  engine::Subscription s = positioning.OnLapCompleted->Subscribe([&](int) { ++laps; });
  // The original is finished before copying, so a copied flag would be noticed.
  positioning.ForceFinish();  // a networked copy is only marked finished
  ASSERT_TRUE(positioning.IsFinished());
  kit::PositioningCar* copy = world.Instantiate(positioning);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->LapsCount(), 5);
  EXPECT_FALSE(copy->IsLocal());
  EXPECT_FALSE(copy->IsFinished());
  EXPECT_EQ(copy->CompletedLaps(), 0);
  EXPECT_EQ(copy->Car(), nullptr);  // no car on the copy's object
  EXPECT_FALSE(copy->OnLapCompleted->HasSubscribers());
  // Copying must not take the listeners away from the original either.
  EXPECT_TRUE(positioning.OnLapCompleted->HasSubscribers());
}

}  // namespace
