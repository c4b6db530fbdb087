// The ads scene content: one kept manager however often the menu loads, and the interstitial
// on the way from a finished race back to the menu (not on a restart).

#include "ads/AdsFixture.h"

#include "platform/ads/InterstitialAd.h"
#include "platform/scripting/EventBus.h"
#include "platform/scripting/StateMachine.h"
#include "scenes/AdsSceneContent.h"
#include "services/AdManager.h"

namespace scenestest {
namespace {

// Drives scene loads and broadcast race events through a small world and watches what the ad
// manager and the state machine on its object do. The menu scene is filled by the game's own ads
// setup while the track scene is empty, so whatever ads objects are found during a race were kept
// from the menu. The constructor loads the menu and runs two frames, which means a test starts
// with that first load behind it.
class AdsSceneContentTest : public adstest::AdsTest {
 protected:
  AdsSceneContentTest() {
    world.scenes().Register("MainMenuScene", [](engine::World& w) { scenes::AddAdsObjects(w); });
    world.scenes().Register("Track", [](engine::World&) {});
    world.scenes().LoadScene("MainMenuScene");
    Frames(2);
  }
  // Looks the manager up afresh on each call and gives null without one, so a test asserts on it
  // before dereferencing.
  scripting::StateMachine* Script() {
    AdManager* m = AdManager::Instance();
    return m ? m->GetComponent<scripting::StateMachine>() : nullptr;
  }
};

TEST_F(AdsSceneContentTest, TheMenuKeepsOneManagerAcrossLoads) {
  AdManager* first = AdManager::Instance();
  ASSERT_NE(first, nullptr);
  world.scenes().LoadScene("Track");
  world.scenes().LoadScene("MainMenuScene");
  Frames(2);
  EXPECT_EQ(AdManager::Instance(), first);
  EXPECT_EQ(world.FindObjectsOfType<AdManager>().size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<scripting::StateMachine>().size(), 1u);
  EXPECT_EQ(provider.Banners().size(), 1u);
  EXPECT_TRUE(provider.Banners()[0]->IsShown());
}

TEST_F(AdsSceneContentTest, AnInterstitialFollowsAFinishedRaceIntoTheMenu) {
  AdManager* manager = AdManager::Instance();
  ASSERT_NE(Script(), nullptr);
  EXPECT_EQ(Script()->ActiveStateName(), "Idle");
  world.scenes().LoadScene("Track");
  Frames(1);
  scripting::BroadcastAll(scenes::kRaceStartedEvent);
  scripting::BroadcastAll(scenes::kRaceEndedEvent);
  EXPECT_EQ(Script()->ActiveStateName(), "RaceOver");
  world.scenes().LoadScene("Track");  // restarted: no interstitial
  Frames(1);
  scripting::BroadcastAll(scenes::kRaceStartedEvent);
  EXPECT_EQ(Script()->ActiveStateName(), "Idle");
  scripting::BroadcastAll(scenes::kRaceEndedEvent);
  world.scenes().LoadScene("MainMenuScene");
  Frames(1);
  EXPECT_EQ(Script()->ActiveStateName(), "Idle");
  // The two steps bracket the delay: the ad is still absent 1.9 s after the menu's first frame and
  // showing by 2.1 s, although the state already reads Idle before the wait.
  world.StepFor(1.9);
  EXPECT_FALSE(manager->interstitialAd->IsShowing());
  world.StepFor(0.2);
  EXPECT_TRUE(manager->interstitialAd->IsShowing());
}

}  // namespace
}  // namespace scenestest
