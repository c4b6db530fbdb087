// The local provider: loads answered later on the main thread, fill and failure by its
// behaviour, the banner strip and the interstitial panel on the overlay, and opening and
// closing by the player.

#include "ads/AdsFixture.h"

#include "platform/ads/AdOverlay.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UIFactory.h"

namespace adstest {
namespace {

using ads::AdPosition;
using ads::AdSize;
using ads::BannerView;

// The fixture's zero delay is raised to 0.5 s so that the two steps fall on either side of it:
// after 0.4 s the load is still pending, after 0.6 s in total it has been answered.
TEST_F(AdsTest, ABannerLoadsAfterTheDelayAndShowsItsStrip) {
  provider.behaviour.loadDelay = 0.5f;
  auto banner = std::make_shared<BannerView>("unit/top", AdSize::Banner(), AdPosition::Top);
  int loaded = 0;
  auto sub = banner->OnAdLoaded.Subscribe([&](BannerView& sender) {
    EXPECT_EQ(&sender, banner.get());
    ++loaded;
  });
  banner->LoadAd(ads::AdRequest::Builder().Build());
  EXPECT_EQ(loaded, 0);  // never inside LoadAd
  world.StepFor(0.4);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(banner->strip(), nullptr);
  world.StepFor(0.2);
  ASSERT_EQ(loaded, 1);
  ASSERT_TRUE(banner->IsShown());
  engine::GameObject* strip = banner->strip();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->activeInHierarchy());
  auto* canvas = provider.overlay()->GetComponent<engine::Canvas>();
  EXPECT_EQ(canvas->sortingOrder, ads::LocalProvider::kOverlaySortingOrder);
  const glm::vec2 size = canvas->size();  // 411 dp along the shorter side
  EXPECT_NEAR(size.y, ads::kScreenShortSideDp, 0.01f);
  // Canvas rectangles count y downwards from the top edge, so a strip at the top has min.y 0. The
  // 1280 x 720 screen makes a canvas about 730.7 dp wide, which puts the 320 dp strip between
  // roughly x 205 and 525.
  const engine::Rect top = engine::RectOf(*strip).rect();
  EXPECT_NEAR(top.min.y, 0.0f, 0.01f);
  EXPECT_NEAR(top.center().x, size.x / 2, 0.01f);
  EXPECT_NEAR(top.size.x, 320.0f, 0.01f);
  EXPECT_NEAR(top.size.y, 50.0f, 0.01f);
  auto* component = strip->GetComponent<ads::BannerStrip>();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->label->text, "Test ad: unit/top");

  // Moving a banner that is already shown needs no new load and no frame: the rectangle is read
  // straight afterwards from the same strip object.
  banner->SetPosition(AdPosition::BottomRight);
  const engine::Rect corner = engine::RectOf(*strip).rect();
  EXPECT_NEAR(corner.max().x, size.x, 0.01f);
  EXPECT_NEAR(corner.max().y, size.y, 0.01f);
  // Hiding only switches the strip's object off. The pointer taken earlier therefore stays valid,
  // and Show brings back the same strip.
  banner->Hide();
  EXPECT_FALSE(strip->activeSelf());
  banner->Show();
  EXPECT_TRUE(strip->activeSelf());
}

TEST_F(AdsTest, TheAdaptiveBannerSpansTheScreen) {
  // BottomRight matters only for the vertical edge here: a strip as wide as the canvas has no room
  // to shift sideways, so its left edge is still 0.
  auto banner = std::make_shared<BannerView>("unit/wide", AdSize::FullWidthAnchoredAdaptive(), AdPosition::BottomRight);
  banner->LoadAd({});
  Frames(1);
  ASSERT_TRUE(banner->IsShown());
  const glm::vec2 size = provider.overlay()->GetComponent<engine::Canvas>()->size();
  const engine::Rect r = engine::RectOf(*banner->strip()).rect();
  EXPECT_NEAR(r.min.x, 0.0f, 0.01f);
  EXPECT_NEAR(r.size.x, size.x, 0.01f);
  EXPECT_NEAR(r.max().y, size.y, 0.01f);
  // The height is a whole number of dp: 0.15 x 411 is 61.65, and the tolerance of 0.01 accepts
  // only the rounded 62.
  EXPECT_NEAR(r.size.y, 62.0f, 0.01f);  // 15% of 411 dp
}

TEST_F(AdsTest, LoadsFillOrFailAsTheBehaviourSays) {
  struct Case {
    bool fill;
    int failFirst;
    std::vector<bool> expected;  // filled, per load
  };
  // `failFirst` is used up before `fill` is asked: with {true, 2} loads one and two fail and the
  // third fills. With {false, 1} the second load fails as well, because nothing fills once the
  // forced failure is spent.
  const std::vector<Case> cases{
      {true, 0, {true, true}}, {false, 0, {false, false}}, {true, 2, {false, false, true}}, {false, 1, {false, false}}};
  for (const Case& c : cases) {
    // Each case gets its own context, so its provider starts with no loads counted and no failures
    // used up. The scope is declared after the context and thus ends before it, and Current()
    // below must come after both to reach the new provider.
    engine::GameContext other;
    engine::ContextScope otherScope(other);
    engine::World& w = other.Get<engine::World>();
    auto& p = ads::LocalProvider::Current();
    p.behaviour.loadDelay = 0;
    p.behaviour.fill = c.fill;
    p.behaviour.failFirstLoads = c.failFirst;
    auto banner = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::Top);
    // Both handlers append to one list, so a missing answer, a doubled one or a wrong order shows
    // up in the comparison below.
    std::vector<bool> got;
    auto a = banner->OnAdLoaded.Subscribe([&](BannerView&) { got.push_back(true); });
    auto b = banner->OnAdFailedToLoad.Subscribe([&](BannerView&, const ads::AdError& e) {
      EXPECT_EQ(e.code, ads::AdError::kNoFill);
      EXPECT_EQ(e.message, "No fill");
      got.push_back(false);
    });
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      banner->LoadAd({});
      // One frame of this context's world answers the load before the next is requested; stepping
      // the fixture's `world` would drive the other context.
      w.Step(0.02f);
    }
    EXPECT_EQ(got, c.expected) << "fill " << c.fill << ", fail first " << c.failFirst;
    // Failed loads are counted too: the case {false, 0} fills nothing and still has to report 2.
    EXPECT_EQ(p.LoadCount(), static_cast<int>(c.expected.size()));
  }
}

TEST_F(AdsTest, ABannerDestroyedByItsOwnEventGoesAfterTheDispatch) {
  auto banner = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::Top);
  banner->LoadAd({});
  Frames(1);
  ASSERT_TRUE(banner->IsShown());
  std::vector<std::string> order;
  // The handler below empties `banner`, so everything that comes after its creation goes through
  // this plain pointer, which must not be used once Open has returned.
  BannerView* raw = banner.get();
  // `banner` is captured by reference. A copy of the shared pointer held in the handler would be
  // one more owner, and the reset would no longer let go of the last one.
  auto first = banner->OnAdOpening.Subscribe([&](BannerView& sender) {
    order.push_back("first");
    sender.Destroy();
    banner.reset();  // the last owner lets go during the dispatch
    EXPECT_NE(sender.strip(), nullptr);  // still there until the dispatch ends
  });
  // Subscribed after the first handler, so it runs on a banner that is already marked destroyed
  // but whose object still has to be alive.
  auto second = raw->OnAdOpening.Subscribe([&](BannerView& sender) {
    order.push_back("second");
    EXPECT_EQ(&sender, raw);
    EXPECT_TRUE(sender.IsDestroyed());
  });
  // Watches the banner without owning it, and has to be taken before Open, while the object still
  // exists.
  std::weak_ptr<BannerView> weak = raw->weak_from_this();
  EXPECT_TRUE(provider.Open(*raw));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(provider.Banners().empty());
}

TEST_F(AdsTest, ClickingTheStripOpensTheAdOnceAndAutoOpenWaits) {
  // The steps straddle the 3 s mark: at 2.9 s the ad has not opened, at 3.1 s it has. The
  // remaining 0.1 s leaves room for the frame that answers the load.
  provider.behaviour.openBannerAfter = 3.0f;
  auto banner = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::Top);
  int opened = 0;
  auto sub = banner->OnAdOpening.Subscribe([&](BannerView&) { ++opened; });
  banner->LoadAd({});
  world.StepFor(2.9);
  EXPECT_EQ(opened, 0);
  world.StepFor(0.2);
  EXPECT_EQ(opened, 1);
  world.StepFor(5);
  EXPECT_EQ(opened, 1);  // once per ad
  // The limit of one opening per ad holds for the automatic one only; a tap on the strip opens the
  // ad again, hence 2.
  banner->strip()->GetComponent<engine::Button>()->Press();  // the player taps it
  EXPECT_EQ(opened, 2);
}

TEST_F(AdsTest, AnInterstitialShowsOnceperLoadAndClosesWithEscapeOrItsButton) {
  auto ad = std::make_shared<ads::InterstitialAd>("unit/full");
  int closed = 0, opening = 0;
  auto a = ad->OnAdClosed.Subscribe([&](ads::InterstitialAd&) { ++closed; });
  auto b = ad->OnAdOpening.Subscribe([&](ads::InterstitialAd&) { ++opening; });
  engine::LogCapture log;
  // Showing with nothing loaded is not an error for the caller: it logs a warning and creates no
  // panel.
  ad->Show();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no ad loaded"));
  EXPECT_EQ(ad->panel(), nullptr);
  // Even with no delay the answer waits for the next frame, so the ad cannot be loaded directly
  // after the request.
  ad->LoadAd({});
  EXPECT_FALSE(ad->IsLoaded());
  Frames(1);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  EXPECT_EQ(opening, 1);
  EXPECT_TRUE(ad->IsShowing());
  EXPECT_FALSE(ad->IsLoaded());  // used up
  ASSERT_NE(ad->panel(), nullptr);
  EXPECT_TRUE(ad->panel()->activeInHierarchy());
  const engine::Rect full = engine::RectOf(*ad->panel()).rect();
  EXPECT_EQ(full.size, provider.overlay()->GetComponent<engine::Canvas>()->size());
  EXPECT_EQ(provider.ShownInterstitial(), ad);

  // The key has to be down while a frame is stepped for the panel to notice it. It is released
  // afterwards so that the second showing is closed by the button alone.
  world.input().SetKey(engine::KeyCode::Escape, true);
  Frames(1);
  world.input().SetKey(engine::KeyCode::Escape, false);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ad->IsShowing());
  EXPECT_FALSE(ad->panel()->activeSelf());

  ad->Show();  // nothing loaded again by itself
  EXPECT_FALSE(ad->IsShowing());
  ad->LoadAd({});
  Frames(1);
  ad->Show();
  // The close button acts at once, with no frame in between, unlike the key.
  ad->panel()->GetComponent<ads::InterstitialPanel>()->closeButton->Press();
  EXPECT_EQ(closed, 2);
  // Of the four Show calls only the two with a loaded ad count; the first one and the one right
  // after closing do not.
  EXPECT_EQ(ad->ShowCount(), 2);
}

TEST_F(AdsTest, InitialiseHappensOnce) {
  EXPECT_FALSE(ads::MobileAds::IsInitialized());
  EXPECT_TRUE(ads::MobileAds::Initialize("app-1"));
  // A second call is refused and leaves the first app id in force.
  EXPECT_FALSE(ads::MobileAds::Initialize("app-2"));
  EXPECT_EQ(ads::MobileAds::AppId(), "app-1");
}

}  // namespace
}  // namespace adstest
