#pragma once
// AdsScript: one full-width adaptive banner, at the top or at the bottom-right, loaded with a
// targeted request. Scene scripts drive it through AdsAction; it broadcasts "AdOpened" to
// every scene script when the player opens its ad.
//
// Contract:
// - Before its first frame it initialises the ads service with the app id (once per game).
// - It holds at most one banner (bannerView). A request while one is held does nothing; a
//   banner is replaced only through removeBanner, an opened ad or a failed bottom load.
// - Its handlers act only on events of the banner it holds: an event from any other banner
//   (one it let go of) is ignored.
// - A failed bottom banner is destroyed and asked for again after a wait that starts at 1 s of
//   real time and doubles with each failure in a row, up to 60 s; a bottom banner that loads
//   starts the wait again at 1 s. Removing the banner or requesting a top one drops a retry
//   still waiting. The top banner's failure leaves the empty banner where it is.

#include <memory>

#include "platform/ads/AdError.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/BannerView.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"

class AdsScript : public engine::Component {
 public:
  static constexpr float kFirstRetrySeconds = 1.0f;
  static constexpr float kMaxRetrySeconds = 60.0f;

  std::shared_ptr<ads::BannerView> bannerView;

  void Start() override;
  void OnDestroy() override;

  void RequestBanner();
  void RequestBannerBotton();
  void BannerSetPositionTOP();
  void BannerSetPositionBottom();
  void removeBanner();

  void HandleAdOpened(ads::BannerView& sender);
  void HandleAdFailedToLoad(ads::BannerView& sender, const ads::AdError& error);
  void BottomHandleAdFailedToLoad(ads::BannerView& sender, const ads::AdError& error);

  // The wait before the next bottom retry (1 s after a load or at first).
  float NextRetrySeconds() const { return m_Run->retrySeconds; }
  bool RetryWaiting() const { return static_cast<bool>(m_Run->retry); }

 private:
  ads::AdRequest CreateAdRequest() const;
  void Forget();  // destroys the held banner and lets go of it
  void Hold(std::shared_ptr<ads::BannerView> banner);
  bool Holds(const ads::BannerView& sender) const { return bannerView && bannerView.get() == &sender; }
  void CancelRetry();

  struct Run {
    engine::Subscription opened, failed, loaded;
    float retrySeconds = kFirstRetrySeconds;
    engine::RoutineHandle retry;
  };
  engine::Fresh<Run> m_Run;
};
