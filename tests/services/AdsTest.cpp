// The game's ads components in a scene with the local provider: AdManager, AdsScript driven
// by AdsAction from a scene script, IAPManageer, and the ads settings asset.

#include "ads/AdsFixture.h"

#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/engine/Analytics.h"
#include "platform/engine/ConsentDialog.h"
#include "platform/engine/SceneManager.h"
#include "platform/scripting/EventBus.h"
#include "platform/scripting/StateMachine.h"
#include "services/AdManager.h"
#include "services/AdsAction.h"
#include "services/AdsScript.h"
#include "services/IAPManageer.h"
#include "settings/AdsSettings.h"

namespace servicestest {
namespace {

using ads::AdPosition;

// The members are initialised in the order they are declared: the object first, then the script on
// it. No frame has run by then, so a test that needs the script's Start must step the world first.
class AdsScriptTest : public adstest::AdsTest {
 protected:
  engine::GameObject& owner = world.CreateObject("Ads");
  AdsScript& script = owner.AddComponent<AdsScript>();
  const std::string& adaptiveId = GameBalance::AdsSettings::Current().AdaptiveBannerAdId();
};

// What AdsAction leaves held, modelled: (held, position).
struct Held {
  // The defaulted comparison looks at the position even when nothing is held, so an empty state
  // must carry Top on both sides to match.
  bool held = false;
  AdPosition position = AdPosition::Top;
  bool operator==(const Held&) const = default;
};

TEST_F(AdsScriptTest, EveryAdsActionFlagCombination) {
  for (int start = 0; start < 2; ++start) {
    // Each of the five low bits is one action flag, so 32 values cover every combination, run once
    // with no banner held and once with a top banner held.
    for (int flags = 0; flags < 32; ++flags) {
      const bool top = flags & 1, remove = flags & 2, poTop = flags & 4, bottom = flags & 8, poBottom = flags & 16;
      // The script is shared by all 64 rounds, so the banner left by the previous one has to go
      // first.
      script.removeBanner();
      if (start == 1) script.RequestBanner();
      // The model applies the flags in a fixed order: top request, removal, move to top, bottom
      // request, move to bottom. A request counts only when nothing is held. From an empty start,
      // flags 9 (top and bottom) end at Top, because the bottom request finds a banner already
      // held. From a held start, flags 10 (remove and bottom) end at BottomRight, because the
      // removal makes room first.
      Held expected{start == 1, AdPosition::Top};
      if (top && !expected.held) expected = {true, AdPosition::Top};
      if (remove) expected.held = false;
      if (poTop && expected.held) expected.position = AdPosition::Top;
      if (bottom && !expected.held) expected = {true, AdPosition::BottomRight};
      if (poBottom && expected.held) expected.position = AdPosition::BottomRight;

      auto& fsmObject = world.CreateObject("Script");
      auto& fsm = fsmObject.AddComponent<scripting::StateMachine>();
      auto& action = fsm.AddAction<AdsAction>("Ads");
      action.ScriptOwner = &owner;
      action.RequestBannerTop = top;
      action.removeBanner = remove;
      action.SetPoBannerTOP = poTop;
      action.RequestBannerBotton = bottom;
      action.SetPoBannerBottom = poBottom;
      action.finishEvent = "Done";
      fsm.AddTransition("Ads", "Done", "After");
      fsm.AddState("After");
      // One frame is enough for the machine to start, run the action and follow its finish event
      // into After.
      Frames(1);
      const std::string label = "start " + std::to_string(start) + ", flags " + std::to_string(flags);
      EXPECT_EQ(fsm.ActiveStateName(), "After") << label;
      // Falls back to Top when there is no banner, as the model does. In the model an empty state
      // always has Top, since only the two bottom steps set BottomRight and both leave a banner
      // held.
      Held got{script.bannerView != nullptr, script.bannerView ? script.bannerView->position() : AdPosition::Top};
      EXPECT_EQ(got, expected) << label;
      if (got.held) {
        EXPECT_EQ(script.bannerView->adUnitId(), adaptiveId);
      }
      // Checks the provider's side too: a banner that was dropped by the script but not destroyed
      // would still be counted here.
      EXPECT_EQ(provider.Banners().size(), got.held ? 1u : 0u) << label;
      engine::Destroy(fsmObject);
    }
  }
}

// A wrongly wired action has to log its error and still send its finish event, otherwise the scene
// script would stay in that state for good.
TEST_F(AdsScriptTest, AdsActionWithoutItsScriptStillFinishes) {
  engine::GameObject& bare = world.CreateObject("NoScript");
  struct Case {
    engine::GameObject* owner;
    const char* error;
  };
  for (const Case& c : {Case{nullptr, "ScriptOwner is not set"}, Case{&bare, "NoScript has no AdsScript"}}) {
    // A fresh capture for each case, so the first error cannot satisfy the check for the second.
    engine::LogCapture log;
    auto& fsm = world.CreateObject("Script").AddComponent<scripting::StateMachine>();
    auto& action = fsm.AddAction<AdsAction>("Ads");
    action.ScriptOwner = c.owner;
    // A banner is asked for on purpose, so that the load count of zero shows the request was
    // really dropped.
    action.RequestBannerTop = true;
    action.finishEvent = "Done";
    fsm.AddTransition("Ads", "Done", "After");
    fsm.AddState("After");
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
    EXPECT_EQ(fsm.ActiveStateName(), "After");
    EXPECT_EQ(provider.LoadCount(), 0);
  }
}

TEST_F(AdsScriptTest, OpeningTheTopBannerBroadcastsAdOpened) {
  auto& fsm = world.CreateObject("Menu").AddComponent<scripting::StateMachine>();
  fsm.AddState("Waiting");
  fsm.AddTransition("Waiting", "AdOpened", "Thanked");
  fsm.AddState("Thanked");
  script.RequestBanner();
  Frames(1);
  ASSERT_TRUE(script.bannerView && script.bannerView->IsShown());
  // Taken before the click, since afterwards the script holds no banner to ask. The reference
  // reads as false once the strip is destroyed.
  const engine::Ref<engine::GameObject> strip = script.bannerView->strip();
  EXPECT_TRUE(provider.Open(*script.bannerView));  // the banner goes once its event is dispatched
  EXPECT_FALSE(strip);
  EXPECT_EQ(script.bannerView, nullptr);
  EXPECT_EQ(fsm.ActiveStateName(), "Thanked");
  EXPECT_EQ(scripting::EventBus::Current().Broadcasts("AdOpened"), 1);
  EXPECT_TRUE(provider.Banners().empty());
  script.RequestBanner();  // a new banner can be had
  EXPECT_NE(script.bannerView, nullptr);
}

// The handlers are called directly with a banner the script never requested. They must compare the
// sender with the held banner, or a late event from an old banner would remove the current one,
// broadcast AdOpened or start a retry.
TEST_F(AdsScriptTest, EventsOfABannerNotHeldAreIgnored) {
  script.RequestBanner();
  Frames(1);
  auto held = script.bannerView;
  auto stranger = std::make_shared<ads::BannerView>("other", ads::AdSize::Banner(), AdPosition::Top);
  script.HandleAdOpened(*stranger);
  script.HandleAdFailedToLoad(*stranger, {});
  script.BottomHandleAdFailedToLoad(*stranger, {});
  EXPECT_EQ(script.bannerView, held);
  EXPECT_FALSE(held->IsDestroyed());
  EXPECT_EQ(scripting::EventBus::Current().Broadcasts("AdOpened"), 0);
  EXPECT_FALSE(script.RetryWaiting());
}

TEST_F(AdsScriptTest, AFailedTopBannerStaysEmptyAndIsNotAskedAgain) {
  provider.behaviour.fill = false;
  script.RequestBanner();
  // Ten seconds is well past the one second after which a failed bottom banner is asked for again,
  // so a retry here would show in the count.
  world.StepFor(10);
  EXPECT_EQ(provider.LoadCount(), 1);
  ASSERT_NE(script.bannerView, nullptr);
  EXPECT_FALSE(script.bannerView->IsLoaded());
  EXPECT_EQ(script.bannerView->strip(), nullptr);
}

TEST_F(AdsScriptTest, AFailedBottomBannerIsAskedAgainWithBackoff) {
  provider.behaviour.fill = false;
  script.RequestBannerBotton();
  // The eight waits add up to 183 seconds, so the ninth request falls inside the 200 and the
  // tenth, near 243, does not.
  world.StepFor(200.0, 0.05f);
  const auto& requests = provider.Requests();
  // Eight gaps need nine requests, and the loop reads one past its index, so too few must stop the
  // test.
  ASSERT_GE(requests.size(), 9u);
  const std::vector<double> waits{1, 2, 4, 8, 16, 32, 60, 60};
  // The wait doubles from one second and is held at 60, where the next doubling would give 64. The
  // tolerance of 0.06 allows for one step of 0.05 seconds.
  for (std::size_t i = 0; i < waits.size(); ++i)
    EXPECT_NEAR(requests[i + 1].at - requests[i].at, waits[i], 0.06) << "retry " << i + 1;
  EXPECT_LE(provider.Banners().size(), 1u);  // each failed banner went before the next

  provider.behaviour.fill = true;
  // Longer than the 60 second cap, so the retry already waiting is sure to come due and find an
  // ad.
  world.StepFor(61.0, 0.05f);
  ASSERT_NE(script.bannerView, nullptr);
  EXPECT_TRUE(script.bannerView->IsShown());
  EXPECT_EQ(script.bannerView->position(), AdPosition::BottomRight);
  EXPECT_EQ(script.NextRetrySeconds(), AdsScript::kFirstRetrySeconds);  // a load starts the wait again

  script.removeBanner();
  provider.behaviour.fill = false;
  script.RequestBannerBotton();
  Frames(2);
  EXPECT_TRUE(script.RetryWaiting());
  script.removeBanner();  // drops the waiting retry
  const int loads = provider.LoadCount();
  // The first retry would come after one second, so five seconds without a new load prove that it
  // was cancelled.
  world.StepFor(5.0);
  EXPECT_EQ(provider.LoadCount(), loads);
}

TEST_F(AdsScriptTest, TheTargetedRequestCarriesTheSettings) {
  script.RequestBannerBotton();
  // No frame has run yet: the request reaches the provider within the call itself.
  ASSERT_EQ(provider.Requests().size(), 1u);
  const ads::AdRequest& r = provider.Requests()[0].request;
  const auto& s = GameBalance::AdsSettings::Current();
  EXPECT_EQ(r.testDevices, (std::vector<std::string>{"SIMULATOR", s.TestDeviceId()}));
  EXPECT_EQ(r.keywords, (std::vector<std::string>{"game"}));
  EXPECT_EQ(r.gender, ads::Gender::Male);
  EXPECT_EQ(r.birthday, (ads::Date{1985, 1, 1}));
  EXPECT_EQ(r.childDirected, false);
  EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"color_bg", "9B30FF"}}));
  Frames(1);  // Start initialised the service with the app id
  EXPECT_EQ(ads::MobileAds::AppId(), s.AppId());
}

class AdManagerTest : public adstest::AdsTest {
 protected:
  AdManager& MakeManager(const std::string& name = "AdManager") {
    return world.CreateObject(name).AddComponent<AdManager>();
  }
};

TEST_F(AdManagerTest, LoadsABannerAndAnInterstitialAtCreation) {
  engine::ConsentDialog::Current().Open("https://example.invalid/policy", nullptr);
  AdManager& manager = MakeManager();
  // Instance is set while the component is being added, before the first frame.
  EXPECT_EQ(AdManager::Instance(), &manager);
  Frames(1);
  ASSERT_NE(manager.bannerview, nullptr);
  EXPECT_TRUE(manager.bannerview->IsShown());  // while the privacy dialog is still open
  EXPECT_TRUE(engine::ConsentDialog::Current().IsOpen());
  EXPECT_EQ(manager.bannerview->size(), ads::AdSize::Banner());
  EXPECT_EQ(manager.bannerview->position(), AdPosition::Top);
  EXPECT_EQ(manager.bannerview->adUnitId(), manager.bannerADid);
  EXPECT_TRUE(manager.interstitialAd->IsLoaded());
  EXPECT_EQ(manager.interstitialAd->adUnitId(), manager.interstitialAdId);
  // This flag does not follow the ad's own loaded state: it is still false with an ad ready, and
  // reads true once the ad is showing.
  EXPECT_FALSE(manager.interstitialLoaded);
  EXPECT_EQ(provider.LoadCount(), 2);
}

TEST_F(AdManagerTest, ADuplicateRemovesItselfAndInstanceGoesWithItsObject) {
  AdManager& first = MakeManager();
  Frames(1);
  // The scene builds its own manager, as a menu scene does each time it loads, while the first
  // manager outlives the load.
  world.scenes().Register("Menu", [](engine::World& w) { w.CreateObject("AdManager").AddComponent<AdManager>(); });
  world.scenes().LoadScene("Menu");  // the scene that holds one, loaded again
  Frames(2);
  EXPECT_EQ(AdManager::Instance(), &first);
  EXPECT_EQ(world.FindObjectsOfType<AdManager>().size(), 1u);
  EXPECT_EQ(provider.LoadCount(), 2);  // the duplicate requested nothing
  EXPECT_EQ(provider.Banners().size(), 1u);
  engine::Destroy(first.gameObject());
  // No frame is run after Destroy, so both the instance and the banner must be given up at once.
  EXPECT_EQ(AdManager::Instance(), nullptr);
  EXPECT_TRUE(provider.Banners().empty());
}

TEST_F(AdManagerTest, RequestBannerReplacesTheHeldBannerAndShowbannerKeepsIt) {
  AdManager& manager = MakeManager();
  Frames(1);
  // This copy keeps the old banner alive after the manager lets go of it, so its destroyed state
  // can still be read.
  auto old = manager.bannerview;
  manager.Showbanner();
  EXPECT_EQ(manager.bannerview, old);
  manager.RequestBanner();
  EXPECT_TRUE(old->IsDestroyed());
  Frames(1);
  EXPECT_EQ(provider.Banners().size(), 1u);
  EXPECT_TRUE(manager.bannerview->IsShown());
}

TEST_F(AdManagerTest, AFailedBannerStaysEmptyAndShowbannerKeepsIt) {
  provider.behaviour.fill = false;
  AdManager& manager = MakeManager();
  world.StepFor(5.0);
  auto empty = manager.bannerview;
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->IsLoaded());
  manager.Showbanner();  // a banner is held, even one that never received an ad
  world.StepFor(5.0);
  EXPECT_EQ(manager.bannerview, empty);
  EXPECT_EQ(provider.LoadCount(), 2);  // the banner and the interstitial, never again
  EXPECT_FALSE(manager.interstitialAd->IsLoaded());
}

TEST_F(AdManagerTest, TheInterstitialShowsTwoGameSecondsAfterAsking) {
  AdManager& manager = MakeManager();
  Frames(1);
  manager.InvokeAd();
  world.StepFor(1.0);
  engine::Time::SetTimeScale(0.0f);  // the pause holds the show back
  world.StepFor(5.0);
  EXPECT_FALSE(manager.interstitialAd->IsShowing());
  engine::Time::SetTimeScale(1.0f);
  world.StepFor(0.9);
  EXPECT_FALSE(manager.interstitialAd->IsShowing());
  world.StepFor(0.2);
  EXPECT_TRUE(manager.interstitialAd->IsShowing());
  EXPECT_TRUE(manager.interstitialLoaded);
  provider.CloseShownInterstitial();
  EXPECT_EQ(manager.ClosedCount(), 1);
}

TEST_F(AdManagerTest, EachInvokeIsOneShowAttemptAndTheCloseHandlerIsSubscribedOnce) {
  AdManager& manager = MakeManager();
  Frames(1);
  // Shows asked at 0 and 1 seconds come due at 2 and 3. The clock stands at 2.1 for the first
  // check and at 3.1 for the second.
  manager.InvokeLoadAd();
  world.StepFor(1.0);
  manager.InvokeAd();
  world.StepFor(1.1);
  EXPECT_EQ(manager.interstitialAd->ShowCount(), 1);
  provider.CloseShownInterstitial();
  world.StepFor(1.0);  // the second attempt finds no ad: it never reloads by itself
  EXPECT_EQ(manager.interstitialAd->ShowCount(), 1);
  EXPECT_EQ(provider.LoadCount(), 2);
  manager.RequestInterstitial();
  Frames(1);
  manager.ShowIintertitial();
  // The ad is already showing, so this second call adds nothing to the show count.
  manager.ShowIintertitial();
  EXPECT_EQ(manager.interstitialAd->ShowCount(), 2);
  provider.CloseShownInterstitial();
  EXPECT_EQ(manager.ClosedCount(), 2);  // one per close, however many shows were asked
}

TEST(IAPManageerTest, SwitchesAnalyticsAndPerformanceReportingOff) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  // Checked before the component exists, so the later false is known to be its doing.
  EXPECT_TRUE(engine::Analytics::Current().enabled);
  // Adding the component is enough: no frame is stepped before the switches are read.
  context.Get<engine::World>().CreateObject("IAP").AddComponent<IAPManageer>();
  const engine::AnalyticsState& a = engine::Analytics::Current();
  EXPECT_FALSE(a.initializeOnStartup);
  EXPECT_FALSE(a.enabled);
  EXPECT_TRUE(a.limitUserTracking);
  EXPECT_FALSE(a.deviceStatsEnabled);
  EXPECT_FALSE(engine::PerformanceReporting::enabled());
}

}  // namespace
}  // namespace servicestest
