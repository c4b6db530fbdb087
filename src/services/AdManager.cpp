/*
 * Keeps one ads manager per game context, found through a weak slot stored in that context. Awake
 * either claims the slot and loads both ads or destroys its own object, and isInstance records
 * which, so that a rejected duplicate leaves OnDestroy early. Loading and showing are separate:
 * the delayed calls end in ShowIintertitial, which shows only an ad that has already loaded.
 */
#include "services/AdManager.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "settings/AdsSettings.h"

namespace {

// The live manager of a game context, as a weak reference: it reads as none once the
// manager's object is destroyed.
struct AdManagerSlot {
  engine::Ref<AdManager> instance;
};

}  // namespace

AdManager::AdManager()
    : interstitialAdId(GameBalance::AdsSettings::Current().InterstitialAdId()),
      bannerADid(GameBalance::AdsSettings::Current().BannerAdId()) {}

AdManager* AdManager::Instance() {
  auto* context = engine::GameContext::Current();
  auto* slot = context ? context->Find<AdManagerSlot>() : nullptr;
  return slot ? slot->instance.Get() : nullptr;
}

void AdManager::Awake() {
  auto& slot = engine::Context().Get<AdManagerSlot>();
  // The slot reads as empty once the earlier manager's object is destroyed, so a later manager can
  // claim it.
  if (slot.instance) {
    engine::Destroy(gameObject());
    return;
  }
  slot.instance = this;
  m_Run->isInstance = true;
  engine::DontDestroyOnLoad(gameObject());
  interstitialAd = std::make_shared<ads::InterstitialAd>(interstitialAdId);
  if (!bannerview) RequestBanner();
  request = ads::AdRequest::Builder().Build();
  interstitialAd->LoadAd(request);
}

void AdManager::OnDestroy() {
  if (!m_Run->isInstance) return;
  // The process-wide manager goes with its object; so do its ads.
  if (bannerview) bannerview->Destroy();
  if (interstitialAd) interstitialAd->Destroy();
}

void AdManager::RequestBanner() {
  if (bannerview) bannerview->Destroy();
  bannerview = std::make_shared<ads::BannerView>(bannerADid, ads::AdSize::Banner(), ads::AdPosition::Top);
  bannerview->LoadAd(ads::AdRequest::Builder().Build());
  bannerview->Show();
}

void AdManager::Showbanner() {
  if (!bannerview) RequestBanner();
}

void AdManager::InvokeLoadAd() { Invoke([this] { ShowIintertitial(); }, kShowDelaySeconds); }

void AdManager::InvokeAd() { Invoke([this] { ShowIintertitial(); }, kShowDelaySeconds); }

void AdManager::RequestInterstitial() {
  if (!interstitialAd) return;
  request = ads::AdRequest::Builder().Build();
  interstitialAd->LoadAd(request);
}

void AdManager::ShowIintertitial() {
  if (!interstitialAd) return;
  // An ad that is not loaded yet is not waited for: this call shows nothing, and a later call has
  // to ask again.
  if (interstitialAd->IsLoaded()) {
    interstitialLoaded = true;
    interstitialAd->Show();
  }
  // Without this check each call would add a handler, and after three calls a single close would
  // raise closedCount by 3.
  if (!m_Run->closedSubscription.Active())
    m_Run->closedSubscription = interstitialAd->OnAdClosed.Subscribe([this](ads::InterstitialAd& sender) { HandleOnAdClosed(sender); });
}

void AdManager::HandleOnAdClosed(ads::InterstitialAd&) { ++m_Run->closedCount; }
