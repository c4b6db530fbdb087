#pragma once
// AdManager: the game's persistent ads manager. At creation it loads an interstitial and a
// standard top banner; it shows the interstitial two seconds (game time) after it is asked.
// When ads appear is scene content: scene events and scripts call its public operations.
//
// Contract:
// - Instance() is the one live manager of the game context, none before the first and once its
//   object is gone. A second manager (the scene that holds one loaded again) destroys its own
//   scene object at creation and requests nothing.
// - The manager's object is kept across scene loads; its banner stays on screen all that time.
// - RequestBanner destroys the banner it holds before it makes a new one, so a manager never
//   leaves a banner on screen that it no longer holds.
// - InvokeLoadAd and InvokeAd (the same) each schedule one ShowIintertitial 2 s of game time
//   later (the scaled clock: the pause holds it back).
// - ShowIintertitial shows the interstitial when it has a loaded ad (interstitialLoaded then
//   reads true: "an interstitial was shown"), else nothing. Its closed handler is subscribed
//   once, however often it is called. The interstitial never reloads by itself: only
//   RequestInterstitial loads it again.

#include <memory>
#include <string>

#include "platform/ads/AdRequest.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"

class AdManager : public engine::Component {
 public:
  static constexpr float kShowDelaySeconds = 2.0f;

  AdManager();

  static AdManager* Instance();

  bool interstitialLoaded = false;
  const std::string interstitialAdId;
  const std::string bannerADid;
  std::shared_ptr<ads::InterstitialAd> interstitialAd;
  ads::AdRequest request;
  std::shared_ptr<ads::BannerView> bannerview;

  void Awake() override;
  void OnDestroy() override;

  void RequestBanner();
  void Showbanner();
  void InvokeLoadAd();
  void InvokeAd();
  void RequestInterstitial();
  void ShowIintertitial();

  // How many times the closed handler ran (what the manager does on a close is only this).
  int ClosedCount() const { return m_Run->closedCount; }

 private:
  void HandleOnAdClosed(ads::InterstitialAd& sender);

  struct Run {
    engine::Subscription closedSubscription;  // the closed handler, subscribed once
    int closedCount = 0;
    bool isInstance = false;
  };
  engine::Fresh<Run> m_Run;
};
