/*
 * Exercises the kit's scene components in a live engine world: singletons, speed limit zones, the
 * route system and the loading screen. Several of them are reached through static functions, so
 * creating and destroying their objects is what sets and clears that shared state. Timing matters
 * throughout: outside a frame, destruction and scene loads take effect at once, while a load asked
 * for during a frame waits for its end. Tests therefore either look straight after a call or run a
 * world step first.
 */
#include "engine/EngineFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsHooks.h"
#include "platform/engine/SceneManager.h"
#include "platform/kit/AIControlBase.h"
#include "platform/kit/LimitSpeedTriggerZone.h"
#include "platform/kit/LoadingScreenUI.h"
#include "platform/kit/PositioningSystem.h"
#include "platform/kit/Singleton.h"

namespace {

using KitComponents = enginetest::EngineTest;

class Manager : public kit::Singleton<Manager> {};

TEST_F(KitComponents, SingletonFirstInstanceWinsAndLaterOnesDestroyThemselves) {
  EXPECT_EQ(Manager::Instance(), nullptr);
  Manager& first = world.CreateObject("first").AddComponent<Manager>();
  // A Ref turns false once its object is destroyed, so the duplicate can still be asked about
  // after it is gone.
  engine::Ref<engine::GameObject> second = &world.CreateObject("second");
  second->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &first);
  EXPECT_FALSE(second);  // destroyed at once outside a frame

  // Destroying the holder gives up the instance, which lets the third manager claim it instead of
  // being taken for a duplicate.
  engine::Destroy(first.gameObject());
  EXPECT_EQ(Manager::Instance(), nullptr);
  Manager& third = world.CreateObject("third").AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &third);
}

TEST_F(KitComponents, KeptAliveSingletonSurvivesASingleSceneLoad) {
  world.scenes().Register("Empty", [](engine::World&) {});
  engine::GameObject& holder = world.CreateObject("kept");
  // The object stays inactive while the component is added, so KeepAlive is already set when
  // activation wakes the singleton.
  holder.SetActive(false);
  Manager& kept = holder.AddComponent<Manager>();
  kept.KeepAlive = true;
  holder.SetActive(true);
  engine::Ref<engine::GameObject> plain = &world.CreateObject("plain");
  // No frame is running, so the load has finished when this returns. It replaces the current
  // scene, which takes the plain object with it.
  engine::SceneManager::LoadScene("Empty");
  EXPECT_FALSE(plain);
  EXPECT_EQ(Manager::Instance(), &kept);
}

class Driver : public kit::AIControlBase {};

// The driver follows one zone at a time, the last entered, and takes both the limit and the brake
// flag from it. Zones are not stacked: entering the pit zone replaces 55 with 60, leaving the
// hairpin is then ignored, and leaving the pit clears everything.
TEST_F(KitComponents, SpeedLimitZonesSetAndClearTheDriversLimit) {
  engine::GameObject& car = world.CreateObject("car");
  Driver& driver = car.AddComponent<Driver>();
  engine::GameObject& hairpin = world.CreateObject("hairpin zone");
  hairpin.AddComponent<kit::LimitSpeedTriggerZone>(55.0f, true);
  engine::GameObject& pit = world.CreateObject("pit zone");
  pit.AddComponent<kit::LimitSpeedTriggerZone>(60.0f, false);
  engine::GameObject& other = world.CreateObject("checkpoint");

  EXPECT_FALSE(driver.HasLimit());
  engine::DispatchTriggerEnter(car, other);  // not a zone: nothing
  EXPECT_FALSE(driver.HasLimit());
  engine::DispatchTriggerEnter(car, hairpin);
  EXPECT_TRUE(driver.HasLimit());
  EXPECT_EQ(driver.SpeedLimit, 55.0f);
  EXPECT_TRUE(driver.NeedBrake);
  engine::DispatchTriggerEnter(car, pit);  // overlapping: the last one entered counts
  EXPECT_EQ(driver.SpeedLimit, 60.0f);
  EXPECT_FALSE(driver.NeedBrake);
  engine::DispatchTriggerExit(car, hairpin);  // leaving the other one changes nothing
  EXPECT_TRUE(driver.HasLimit());
  engine::DispatchTriggerExit(car, pit);
  EXPECT_FALSE(driver.HasLimit());
  EXPECT_EQ(driver.SpeedLimit, 0.0f);
  EXPECT_FALSE(driver.NeedBrake);
}

TEST_F(KitComponents, PositioningSystemIsTheScenesRouteWhileItLives) {
  EXPECT_TRUE(kit::PositioningSystem::PositioningAndAiPath().Empty());
  engine::GameObject& track = world.CreateObject("track");
  auto& system = track.AddComponent<kit::PositioningSystem>();
  // Points are world x and z. The line from (-10, 60) to (10, 60) cuts the first side at z = 60,
  // so distances count from there and not from the first waypoint.
  system.SetRoute({{0, 0}, {0, 50}, {0, 100}, {50, 100}, {100, 100}, {100, 50}, {100, 0}, {50, 0}}, {{-10, 60}, {10, 60}}, 10.0f);
  const auto& route = kit::PositioningSystem::PositioningAndAiPath();
  EXPECT_FALSE(route.Empty());
  // Distance 0 is where the finish line crosses the route.
  EXPECT_NEAR(route.GetRoutePoint(0.0f).position.z, 60.0f, 0.5f);
  // The route is a closed loop, so its full length leads back to the finish line.
  EXPECT_NEAR(route.GetRoutePoint(route.Length()).position.z, 60.0f, 0.5f);
  engine::Destroy(track);
  EXPECT_TRUE(kit::PositioningSystem::PositioningAndAiPath().Empty());
}

TEST_F(KitComponents, LoadingScreenReportsLoadedOnceEveryAskedSceneIsBuilt) {
  int built = 0;
  world.scenes().Register("Track", [&](engine::World& w) { w.CreateObject("road"); ++built; });
  world.scenes().Register("Regime", [&](engine::World& w) { w.CreateObject("hud"); ++built; });
  world.CreateObject("loading").AddComponent<kit::LoadingScreenUI>();
  EXPECT_TRUE(kit::LoadingScreenUI::IsLoaded());  // nothing asked

  // Asked from inside a frame, the loads happen at its end.
  // The single load destroys the asking object with the menu scene, so what it saw is kept
  // outside it.
  struct Seen {
    // The starting values are the opposite of what is expected below, so an Update that did not
    // run cannot pass.
    bool asked = false, loadedRightAfter = true, shown = false;
  };
  class Asker : public engine::Component {
   public:
    explicit Asker(Seen& seen) : seen(&seen) {}
    void Update() override {
      // Update runs again if the object outlives the frame; the flag keeps it to one request.
      if (seen->asked) return;
      seen->asked = true;
      kit::LoadingScreenUI::LoadScene("Track", "Regime");
      seen->loadedRightAfter = kit::LoadingScreenUI::IsLoaded();
      seen->shown = kit::LoadingScreenUI::Instance()->Shown();
    }
    Seen* seen;
  };
  Seen asker;
  world.CreateObject("menu").AddComponent<Asker>(asker);
  // One step covers it all: Update asks for the scenes, then the end of the frame builds both.
  world.Step(0.02f);
  EXPECT_TRUE(asker.asked);
  EXPECT_FALSE(asker.loadedRightAfter);
  EXPECT_TRUE(asker.shown);
  EXPECT_EQ(built, 2);
  EXPECT_TRUE(kit::LoadingScreenUI::IsLoaded());
  EXPECT_EQ(world.scenes().sceneCount(), 2);
  EXPECT_EQ(world.scenes().GetActiveScene().name, "Track");
  // The screen is looked at again after a further frame, in which it can notice that loading is
  // over.
  world.Step(0.02f);
  EXPECT_FALSE(kit::LoadingScreenUI::Instance()->Shown());

  // Reloading builds the same scenes again, the active one first.
  kit::LoadingScreenUI::ReloadCurrentScene();
  // Called outside a frame, the reload builds at once: two builds from before plus two more.
  EXPECT_EQ(built, 4);
  EXPECT_EQ(world.scenes().GetActiveScene().name, "Track");
  EXPECT_EQ(world.scenes().sceneCount(), 2);

  // An unknown scene is an error and does not leave the screen waiting.
  engine::LogCapture log;
  kit::LoadingScreenUI::LoadScene("Nowhere");
  EXPECT_TRUE(kit::LoadingScreenUI::IsLoaded());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nowhere"));
}

TEST_F(KitComponents, LoadingScreenWaitsForTheExtraWaitAfterItsScenes) {
  world.scenes().Register("Track", [](engine::World& w) { w.CreateObject("road"); });
  auto& screen = world.CreateObject("loading").AddComponent<kit::LoadingScreenUI>();
  bool othersDone = false;
  // The first function says whether the wait is over, the second gives the text to show meanwhile.
  // The first reads othersDone by reference, so the test can end the wait by changing it.
  kit::LoadingScreenUI::SetExtraWait([&] { return othersDone; }, [] { return std::string("Wait other players..."); });
  EXPECT_FALSE(kit::LoadingScreenUI::IsLoaded());  // nothing asked, but the extra wait holds

  kit::LoadingScreenUI::LoadScene("Track");
  world.Step(0.02f);
  // The scene itself is built by now; what holds the result back is the extra wait.
  EXPECT_FALSE(kit::LoadingScreenUI::IsLoaded());
  EXPECT_TRUE(screen.Shown());
  EXPECT_EQ(screen.Text(), "Wait other players...");

  othersDone = true;
  // IsLoaded asks the function anew, so it changes without a frame, whereas the screen's
  // visibility and text are checked after the next step.
  EXPECT_TRUE(kit::LoadingScreenUI::IsLoaded());
  world.Step(0.02f);
  EXPECT_FALSE(screen.Shown());
  EXPECT_EQ(screen.Text(), "");

  // With the wait still installed this would hold loading again, so the result below shows that it
  // was removed. Clearing also matters because the function refers to a local of this test.
  othersDone = false;
  kit::LoadingScreenUI::ClearExtraWait();
  EXPECT_TRUE(kit::LoadingScreenUI::IsLoaded());
}

}  // namespace
