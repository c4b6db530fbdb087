#pragma once
// ads::InterstitialAd: a full-screen ad of one ad unit, loaded and shown again and again.
//
// Contract:
// - Create it with std::make_shared. LoadAd asks the provider for an ad, answered later on the
//   main thread by OnAdLoaded (IsLoaded() is then true) or OnAdFailedToLoad.
// - Show, when an ad is loaded, covers the screen with it (OnAdOpening) and uses the ad up:
//   IsLoaded() is false again until the next LoadAd answers. Show with no loaded ad shows
//   nothing (a warning is logged). Nothing ever loads by itself.
// - The shown ad covers the screen until the player closes it (the panel's Close button or
//   Escape; LocalProvider::Close from code), then OnAdClosed.
// - What a front end draws: while IsShowing(), a full-screen panel on the ads overlay canvas
//   (panel()) with a title, the ad unit and a Close button.
// - Events pass the interstitial first (the sender). Destroy ends it (a shown ad is closed
//   without OnAdClosed); the destructor destroys too.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/AdError.h"
#include "platform/ads/AdRequest.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace engine {
class GameObject;
}

namespace ads {

class LocalProvider;

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  explicit InterstitialAd(std::string adUnitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return m_Loaded && !m_Destroyed; }
  void Show();
  void Destroy();

  const std::string& adUnitId() const { return m_AdUnitId; }
  bool IsShowing() const { return m_Showing; }
  bool IsDestroyed() const { return m_Destroyed; }
  int ShowCount() const { return m_ShowCount; }
  engine::GameObject* panel() const;

  engine::Event<InterstitialAd&> OnAdLoaded;
  engine::Event<InterstitialAd&, const AdError&> OnAdFailedToLoad;
  engine::Event<InterstitialAd&> OnAdOpening;
  engine::Event<InterstitialAd&> OnAdClosed;

 private:
  friend class LocalProvider;

  template <class Ev, class... Args>
  void Dispatch(const Ev& event, const Args&... args) {
    if (m_Destroyed) return;
    const auto keep = weak_from_this().lock();
    event.Raise(*this, args...);
  }

  std::string m_AdUnitId;
  bool m_Loaded = false;
  bool m_Showing = false;
  bool m_Destroyed = false;
  int m_ShowCount = 0;
  double m_ShownSince = -1;
  std::uint64_t m_PendingLoad = 0;
  engine::Ref<engine::GameObject> m_Panel;
};

}  // namespace ads
