/*
 * Serves ad loads from a queue and draws the results on one overlay canvas. Load queues a ticket
 * with a due time, and Pump hands due tickets to Answer, which finds the banner or interstitial
 * holding that ticket, updates its state and raises its event. Pump then applies the timed banner
 * opening and interstitial closing. Layout and DrawPanel build their UI objects when first needed
 * and reuse them, showing or hiding them from the owner's flags. The provider holds its ads
 * weakly, so their owners decide how long they live.
 */
#include "platform/ads/LocalProvider.h"

#include <algorithm>

#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdSize.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/engine/GameContext.h"
#include "platform/engine/Input.h"
#include "platform/engine/ServicePumps.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UIFactory.h"
#include "settings/AdsSettings.h"

namespace ads {

namespace {

constexpr engine::Color kStripColor{0.98f, 0.86f, 0.36f, 1.0f};
constexpr engine::Color kPanelColor{0.04f, 0.05f, 0.09f, 1.0f};
constexpr engine::Color kLabelColor{0.16f, 0.12f, 0.04f, 1.0f};

// Anchors run from 0 at the left to 1 at the right, and from 0 at the top to 1 at the bottom.
glm::vec2 AnchorOf(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return {0.5f, 0.0f};
    case AdPosition::Bottom: return {0.5f, 1.0f};
    case AdPosition::TopLeft: return {0.0f, 0.0f};
    case AdPosition::TopRight: return {1.0f, 0.0f};
    case AdPosition::BottomLeft: return {0.0f, 1.0f};
    case AdPosition::BottomRight: return {1.0f, 1.0f};
    case AdPosition::Center: return {0.5f, 0.5f};
  }
  return {0.5f, 0.0f};
}

void Place(engine::RectTransform& rect, const AdSize& size, AdPosition position) {
  const glm::vec2 anchor = AnchorOf(position);
  // kFullWidth is a marker of -1, not a length, so it must not reach the size of the rectangle.
  if (size.width == AdSize::kFullWidth) {
    rect.anchorMin = {0.0f, anchor.y};
    rect.anchorMax = {1.0f, anchor.y};
    rect.pivot = anchor;
    rect.anchoredPosition = {0.0f, 0.0f};
    // The anchors already span the parent's width, so an extra width of 0 fills it; only the
    // height is a real size.
    rect.sizeDelta = {0.0f, size.height};
  } else {
    rect.Place(anchor, {0.0f, 0.0f}, {size.width, size.height});
  }
}

}  // namespace

void InterstitialPanel::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  // Goes through the same Close as the button, so the event and the return of the focus do not
  // depend on how the ad was closed.
  if (auto ad = interstitial.lock()) LocalProvider::Current().Close(*ad);
}

LocalProvider::LocalProvider() {
  const GameBalance::AdsSettings& s = GameBalance::AdsSettings::Current();
  behaviour.fill = s.Fill();
  behaviour.failFirstLoads = s.FailFirstLoads();
  behaviour.loadDelay = s.LoadDelay();
  behaviour.openBannerAfter = s.OpenBannerAfter();
  behaviour.closeInterstitialAfter = s.CloseInterstitialAfter();
  m_PumpSubscription = engine::ServicePumps::Add("ads", [this] { Pump(); });
}

LocalProvider::~LocalProvider() = default;

LocalProvider& LocalProvider::Current() { return engine::Context().Get<LocalProvider>(); }

// Unscaled time, so slowing or pausing the game's clock does not hold back loads or timed closes.
double LocalProvider::Now() const { return engine::World::Current().time().unscaledTime(); }

void LocalProvider::Track(const std::shared_ptr<BannerView>& banner) {
  // Expired handles are dropped here, which keeps the list from growing as banners come and go.
  // The check below is needed because every LoadAd tracks its banner again.
  std::erase_if(m_Banners, [](const auto& w) { return w.expired(); });
  for (const auto& w : m_Banners)
    if (w.lock() == banner) return;
  m_Banners.push_back(banner);
}

void LocalProvider::Track(const std::shared_ptr<InterstitialAd>& interstitial) {
  std::erase_if(m_Interstitials, [](const auto& w) { return w.expired(); });
  for (const auto& w : m_Interstitials)
    if (w.lock() == interstitial) return;
  m_Interstitials.push_back(interstitial);
}

std::uint64_t LocalProvider::Load(const std::string& adUnitId, const AdRequest& request) {
  const double now = Now();
  m_Requests.push_back({adUnitId, request, now});
  const std::uint64_t ticket = m_NextTicket++;
  // A negative delay counts as 0. A load made at 10.0 with a delay of 0.5 is due at 10.5.
  m_Pending.push_back({ticket, now + static_cast<double>(std::max(0.0f, behaviour.loadDelay))});
  return ticket;
}

void LocalProvider::Cancel(std::uint64_t ticket) {
  // Tickets start at 1, so 0 can stand for no load and callers may pass it unchecked.
  if (ticket == 0) return;
  std::erase_if(m_Pending, [ticket](const Pending& p) { return p.ticket == ticket; });
}

// Returns owning pointers in a separate list, so a caller can walk it while handlers track or drop
// banners.
std::vector<std::shared_ptr<BannerView>> LocalProvider::Banners() const {
  std::vector<std::shared_ptr<BannerView>> out;
  for (const auto& w : m_Banners)
    if (auto b = w.lock(); b && !b->IsDestroyed()) out.push_back(b);
  return out;
}

std::shared_ptr<InterstitialAd> LocalProvider::ShownInterstitial() const {
  for (const auto& w : m_Interstitials)
    if (auto i = w.lock(); i && i->IsShowing()) return i;
  return nullptr;
}

void LocalProvider::Pump() {
  const double now = Now();
  // Answer the loads due now; loads made by the handlers wait for a later pump.
  std::vector<Pending> due;
  // Due loads are copied out and removed before any is answered, because handlers may call Load or
  // Cancel and change m_Pending during the walk.
  for (const Pending& p : m_Pending)
    if (p.due <= now) due.push_back(p);
  std::erase_if(m_Pending, [now](const Pending& p) { return p.due <= now; });
  // If a handler cancels a later ticket in this batch, its owner no longer holds that number, and
  // Answer raises nothing for it.
  for (const Pending& p : due) Answer(p);

  if (behaviour.openBannerAfter >= 0.0f) {
    // The wait is for one unbroken showing: with a setting of 5, a banner hidden after 3 seconds
    // waits a full 5 once shown again.
    for (const auto& banner : Banners())
      if (banner->IsShown() && !banner->m_Opened && banner->m_ShownSince >= 0 &&
          now - banner->m_ShownSince >= static_cast<double>(behaviour.openBannerAfter))
        Open(*banner);
  }
  if (behaviour.closeInterstitialAfter >= 0.0f) {
    if (auto shown = ShownInterstitial();
        shown && now - shown->m_ShownSince >= static_cast<double>(behaviour.closeInterstitialAfter))
      Close(*shown);
  }
}

void LocalProvider::Answer(const Pending& pending) {
  bool fills = behaviour.fill;
  // Failures are counted as loads are answered, not as they are made. With failFirstLoads at 2 and
  // fill on, the first two answers fail and the third fills.
  if (m_Failed < behaviour.failFirstLoads) {
    ++m_Failed;
    fills = false;
  }
  const AdError noFill{AdError::kNoFill, "No fill"};
  for (const auto& w : m_Banners) {
    auto banner = w.lock();
    if (!banner || banner->m_PendingLoad != pending.ticket) continue;
    // Cleared before the event, so a handler that calls LoadAd again keeps its new ticket.
    banner->m_PendingLoad = 0;
    if (fills) {
      banner->m_Loaded = true;
      banner->m_Opened = false;
      // Resetting the time makes Layout start a fresh count for this ad, even when the strip was
      // already on screen.
      banner->m_ShownSince = -1;
      Layout(*banner);
      banner->Dispatch(banner->OnAdLoaded);
    } else {
      // The loaded flag is left alone, so an earlier ad stays on screen when a reload fails.
      banner->Dispatch(banner->OnAdFailedToLoad, noFill);
    }
    // The loop must stop here: a handler may have called LoadAd, and Track can change m_Banners
    // and invalidate the iterator.
    return;
  }
  for (const auto& w : m_Interstitials) {
    auto interstitial = w.lock();
    if (!interstitial || interstitial->m_PendingLoad != pending.ticket) continue;
    interstitial->m_PendingLoad = 0;
    if (fills) {
      // Nothing is drawn yet; the panel waits for Show.
      interstitial->m_Loaded = true;
      interstitial->Dispatch(interstitial->OnAdLoaded);
    } else {
      interstitial->Dispatch(interstitial->OnAdFailedToLoad, noFill);
    }
    return;
  }
}

bool LocalProvider::Open(BannerView& banner) {
  if (!banner.IsShown()) return false;
  // Set before the event, so Pump does not open the same ad again. Open itself does not test the
  // flag, so a further click raises the event again.
  banner.m_Opened = true;
  banner.Dispatch(banner.OnAdOpening);
  return true;
}

bool LocalProvider::Close(InterstitialAd& interstitial) {
  if (!interstitial.m_Showing) return false;
  // DrawPanel reads this flag to choose between showing and hiding, so it is cleared first. A
  // second Close, even from a handler, then returns false.
  interstitial.m_Showing = false;
  interstitial.m_ShownSince = -1;
  DrawPanel(interstitial);
  interstitial.Dispatch(interstitial.OnAdClosed);
  return true;
}

bool LocalProvider::CloseShownInterstitial() {
  auto shown = ShownInterstitial();
  return shown && Close(*shown);
}

engine::GameObject& LocalProvider::Overlay() {
  if (engine::GameObject* o = m_Overlay.Get()) return *o;
  engine::World& world = engine::World::Current();
  const auto& app = world.application();
  const bool landscape = app.screenWidth >= app.screenHeight;
  // Laid out in dp: kScreenShortSideDp along the shorter side, whatever the window's size.
  const float longSide = kScreenShortSideDp * 16.0f / 9.0f;
  engine::GameObject& canvas = landscape
      ? engine::UIFactory::CreateCanvas(world, "Ads", longSide, kScreenShortSideDp, kOverlaySortingOrder)
      : engine::UIFactory::CreateCanvas(world, "Ads", kScreenShortSideDp, longSide, kOverlaySortingOrder);
  // Matches height in landscape and width in portrait, so the shorter side stays 411 dp while the
  // longer one follows the window: 2400 x 1080 gives about 913 x 411 dp.
  canvas.GetComponent<engine::Canvas>()->matchWidthOrHeight = landscape ? 1.0f : 0.0f;
  engine::DontDestroyOnLoad(canvas);
  m_Overlay = &canvas;
  return canvas;
}

void LocalProvider::Layout(BannerView& banner) {
  if (banner.IsDestroyed()) return;
  engine::GameObject* strip = banner.m_Strip.Get();
  if (!strip) {
    // A strip is built only for a loaded ad; later calls reuse it for new ads, moves and hiding.
    if (!banner.m_Loaded) return;
    engine::GameObject& overlay = Overlay();
    engine::Button& button = engine::UIFactory::CreateButton(
        overlay.transform(), "Banner " + banner.adUnitId(), std::string(kBannerLabelPrefix) + ": " + banner.adUnitId());
    if (auto* image = button.GetComponent<engine::Image>()) image->color = kStripColor;
    engine::Text* label = button.caption();
    if (label) {
      // A 50 dp banner would give 22.5 and is capped at 22; lower strips get smaller text.
      label->fontSize = std::min(22.0f, banner.size().height * 0.45f);
      label->color = kLabelColor;
    }
    button.navigation = engine::NavigationMode::None;  // keys and pads never land on an ad
    auto& component = button.gameObject().AddComponent<BannerStrip>();
    component.banner = banner.weak_from_this();
    component.label = label;
    component.button = &button;
    // The listener holds a weak handle, since an owning one would let the strip keep its banner
    // alive.
    std::weak_ptr<BannerView> weak = banner.weak_from_this();
    button.onClick.AddListener([this, weak] {
      if (auto b = weak.lock()) Open(*b);
    });
    banner.m_Strip = &button.gameObject();
    strip = &button.gameObject();
  }
  Place(engine::RectOf(*strip), banner.size(), banner.position());
  const bool shown = banner.IsShown();
  // The time is set only when the banner comes on screen, so moving a shown banner does not
  // restart its count.
  if (shown && banner.m_ShownSince < 0) banner.m_ShownSince = Now();
  if (!shown) banner.m_ShownSince = -1;
  strip->SetActive(shown);
}

void LocalProvider::DrawPanel(InterstitialAd& interstitial) {
  engine::GameObject* panel = interstitial.m_Panel.Get();
  // Hiding a panel that was never built needs no work.
  if (!panel && !interstitial.m_Showing) return;
  if (!panel) {
    engine::GameObject& overlay = Overlay();
    engine::Image& back = engine::UIFactory::CreatePanel(overlay.transform(), "Interstitial " + interstitial.adUnitId(), kPanelColor);
    engine::RectOf(back).Stretch();
    engine::Text& title = engine::UIFactory::CreateLabel(back.transform(), "Title", kInterstitialTitle, 36.0f);
    title.color = engine::Color::White();
    engine::RectOf(title).Place({0.5f, 0.5f}, {0.0f, -24.0f}, {600.0f, 48.0f});
    engine::Text& unit = engine::UIFactory::CreateLabel(back.transform(), "AdUnit", interstitial.adUnitId(), 16.0f);
    unit.color = engine::Color{0.7f, 0.7f, 0.75f, 1.0f};
    engine::RectOf(unit).Place({0.5f, 0.5f}, {0.0f, 20.0f}, {600.0f, 24.0f});
    engine::Button& close = engine::UIFactory::CreateButton(back.transform(), "Close", "Close");
    // Anchored at the top right corner; the offsets of -12 and 12 move the button inwards from
    // both edges.
    engine::RectOf(close).Place({1.0f, 0.0f}, {-12.0f, 12.0f}, {96.0f, 36.0f});
    close.navigation = engine::NavigationMode::None;  // the focus stays on Close while it shows
    auto& component = back.gameObject().AddComponent<InterstitialPanel>();
    component.interstitial = interstitial.weak_from_this();
    component.closeButton = &close;
    std::weak_ptr<InterstitialAd> weak = interstitial.weak_from_this();
    close.onClick.AddListener([this, weak] {
      if (auto i = weak.lock()) Close(*i);
    });
    interstitial.m_Panel = &back.gameObject();
    panel = &back.gameObject();
  }
  auto* component = panel->GetComponent<InterstitialPanel>();
  engine::EventSystem* events = engine::EventSystem::current();
  if (interstitial.m_Showing) {
    panel->SetActive(true);
    // Banner strips share this parent, so the panel is moved last to lie above any added since it
    // was built.
    panel->transform().SetAsLastSibling();
    if (events && component && component->closeButton) {
      // Must be read before the next line moves the selection, or Close itself would be
      // remembered.
      component->previousSelection = events->selected();
      events->SetSelected(component->closeButton.Get());
    }
  } else {
    panel->SetActive(false);
    if (events && component) {
      // Gives the focus back to what was selected before this showing, then forgets it so the next
      // showing records its own.
      events->SetSelected(component->previousSelection.Get());
      component->previousSelection.Reset();
    }
  }
}

}  // namespace ads
