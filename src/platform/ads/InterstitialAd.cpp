/*
 * Holds the state of one full-screen ad as it goes from loading to loaded to showing. LoadAd
 * registers the ad with the provider and keeps a ticket for the answer, which sets the loaded
 * flag. Show spends that ad and has the provider draw the panel; the provider's Close ends the
 * showing.
 */
#include "platform/ads/InterstitialAd.h"

#include "platform/ads/LocalProvider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace ads {

InterstitialAd::InterstitialAd(std::string adUnitId) : m_AdUnitId(std::move(adUnitId)) {}

InterstitialAd::~InterstitialAd() { Destroy(); }

void InterstitialAd::LoadAd(const AdRequest& request) {
  if (m_Destroyed) {
    engine::Log::Warning("Ads: interstitial {0} was destroyed; its load is ignored", m_AdUnitId);
    return;
  }
  LocalProvider& provider = LocalProvider::Current();
  if (auto self = weak_from_this().lock()) provider.Track(self);
  else engine::Log::Error("Ads: interstitial {0} must be made with std::make_shared to load", m_AdUnitId);
  provider.Cancel(m_PendingLoad);
  m_PendingLoad = provider.Load(m_AdUnitId, request);
}

void InterstitialAd::Show() {
  if (m_Destroyed) return;
  if (!m_Loaded) {
    engine::Log::Warning("Ads: interstitial {0} has no ad loaded; nothing is shown", m_AdUnitId);
    return;
  }
  // An ad loaded while another is still showing is not used up here; it stays loaded for a Show
  // after the close.
  if (m_Showing) return;
  LocalProvider& provider = LocalProvider::Current();
  m_Loaded = false;  // an ad is shown once
  m_Showing = true;
  ++m_ShowCount;
  // The provider's pump measures its automatic close from this time.
  m_ShownSince = provider.Now();
  provider.DrawPanel(*this);
  // Raised last, so handlers find the panel drawn and IsShowing() true.
  Dispatch(OnAdOpening);
}

void InterstitialAd::Destroy() {
  if (m_Destroyed) return;
  m_Destroyed = true;
  m_Loaded = false;
  m_Showing = false;
  if (auto* context = engine::GameContext::Current())
    if (auto* provider = context->Find<LocalProvider>()) provider->Cancel(m_PendingLoad);
  m_PendingLoad = 0;
  if (engine::GameObject* p = m_Panel.Get()) engine::Destroy(*p);
  m_Panel.Reset();
  OnAdLoaded.Clear();
  OnAdFailedToLoad.Clear();
  OnAdOpening.Clear();
  OnAdClosed.Clear();
}

engine::GameObject* InterstitialAd::panel() const { return m_Panel.Get(); }

}  // namespace ads
