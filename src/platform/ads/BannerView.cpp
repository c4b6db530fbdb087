/*
 * Keeps the state of one banner and leaves timing and drawing to the provider. LoadAd stores a
 * ticket that the provider later matches when it answers. State changes reach the screen through
 * Refresh, while Destroy ends in TearDown, at once or after a running dispatch.
 */
#include "platform/ads/BannerView.h"

#include "platform/ads/LocalProvider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace ads {

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : m_AdUnitId(std::move(adUnitId)), m_Size(size), m_Position(position) {}

BannerView::~BannerView() {
  // Destroy puts off TearDown while a dispatch is counted, and nothing could run it after the
  // destructor, so the count is zeroed first.
  m_Dispatching = 0;
  Destroy();
}

void BannerView::LoadAd(const AdRequest& request) {
  if (m_Destroyed) {
    engine::Log::Warning("Ads: banner {0} was destroyed; its load is ignored", m_AdUnitId);
    return;
  }
  LocalProvider& provider = LocalProvider::Current();
  if (auto self = weak_from_this().lock()) provider.Track(self);
  else engine::Log::Error("Ads: banner {0} must be made with std::make_shared to load", m_AdUnitId);
  // The old ticket must go before it is overwritten, or the unanswered load could no longer be
  // cancelled.
  provider.Cancel(m_PendingLoad);
  m_PendingLoad = provider.Load(m_AdUnitId, request);
}

void BannerView::Show() {
  if (m_Destroyed || !m_Hidden) return;
  m_Hidden = false;
  Refresh();
}

void BannerView::Hide() {
  if (m_Destroyed || m_Hidden) return;
  m_Hidden = true;
  Refresh();
}

void BannerView::SetPosition(AdPosition position) {
  if (m_Destroyed) return;
  m_Position = position;
  Refresh();
}

void BannerView::Destroy() {
  if (m_Destroyed) return;
  m_Destroyed = true;
  m_Loaded = false;
  if (m_PendingLoad != 0) {
    // A banner can outlive the game context, so the context and its provider are checked before
    // cancelling.
    if (auto* context = engine::GameContext::Current())
      if (auto* provider = context->Find<LocalProvider>()) provider->Cancel(m_PendingLoad);
    m_PendingLoad = 0;
  }
  if (m_Dispatching == 0) TearDown();
}

engine::GameObject* BannerView::strip() const { return m_Strip.Get(); }

void BannerView::Refresh() {
  if (m_Destroyed) return;
  // Before the first ad there is nothing to place; the stored position and hidden flag take effect
  // when Layout builds the strip.
  if (!m_Strip && !m_Loaded) return;
  LocalProvider::Current().Layout(*this);
}

void BannerView::TearDown() {
  if (m_TornDown) return;
  m_TornDown = true;
  if (engine::GameObject* s = m_Strip.Get()) engine::Destroy(*s);
  m_Strip.Reset();
  OnAdLoaded.Clear();
  OnAdFailedToLoad.Clear();
  OnAdOpening.Clear();
  OnAdClosed.Clear();
}

}  // namespace ads
