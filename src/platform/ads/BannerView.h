#pragma once
// ads::BannerView: one banner of the ads service, at a size and a screen position.
//
// Contract:
// - Create it with std::make_shared (the provider keeps weak handles to it). Creating shows
//   nothing; LoadAd asks the provider for an ad, which answers later on the main thread
//   (never inside LoadAd): OnAdLoaded, after which the banner shows its ad unless hidden, or
//   OnAdFailedToLoad, after which it stays empty. A new LoadAd replaces an unanswered one.
// - Show/Hide say whether a loaded ad is drawn; SetPosition moves the banner; Destroy removes
//   it for good (no more events; later calls do nothing). The destructor destroys too.
// - Every event passes the banner it comes from (the sender) first.
// - A banner destroyed by a handler of one of its own events stays usable, and its remaining
//   handlers still run, until that dispatch ends; then its drawing goes and its events are
//   cleared.
// - What a front end draws: while IsShown(), the banner's strip, a UI object on the ads
//   overlay canvas (strip()) with the banner's rectangle, an Image and a Text label. Clicking
//   it is the player opening the ad (OnAdOpening).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/AdError.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/AdSize.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace engine {
class GameObject;
}

namespace ads {

class LocalProvider;

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void SetPosition(AdPosition position);
  void Destroy();

  const std::string& adUnitId() const { return m_AdUnitId; }
  const AdSize& size() const { return m_Size; }
  AdPosition position() const { return m_Position; }
  bool IsLoaded() const { return m_Loaded; }
  bool IsHidden() const { return m_Hidden; }
  bool IsDestroyed() const { return m_Destroyed; }
  // A loaded ad, not hidden, not destroyed: the strip is on screen.
  bool IsShown() const { return m_Loaded && !m_Hidden && !m_Destroyed; }
  // The banner's UI object (none until its first ad arrives, and after Destroy).
  engine::GameObject* strip() const;

  engine::Event<BannerView&> OnAdLoaded;
  engine::Event<BannerView&, const AdError&> OnAdFailedToLoad;
  engine::Event<BannerView&> OnAdOpening;
  engine::Event<BannerView&> OnAdClosed;

 private:
  friend class LocalProvider;

  template <class Ev, class... Args>
  void Dispatch(const Ev& event, const Args&... args);
  void Refresh();   // brings the strip in line with the state
  void TearDown();  // removes the strip and clears the events

  std::string m_AdUnitId;
  AdSize m_Size;
  AdPosition m_Position;
  bool m_Loaded = false;
  bool m_Hidden = false;
  bool m_Destroyed = false;
  bool m_TornDown = false;
  bool m_Opened = false;     // the current ad was opened
  double m_ShownSince = -1;  // real time the current ad went on screen, < 0 while not shown
  int m_Dispatching = 0;
  std::uint64_t m_PendingLoad = 0;  // the provider's ticket of the unanswered load, 0: none
  engine::Ref<engine::GameObject> m_Strip;
};

template <class Ev, class... Args>
void BannerView::Dispatch(const Ev& event, const Args&... args) {
  if (m_Destroyed) return;
  const auto keep = weak_from_this().lock();  // a handler dropping the last owner keeps us alive
  ++m_Dispatching;
  event.Raise(*this, args...);
  if (--m_Dispatching == 0 && m_Destroyed) TearDown();
}

}  // namespace ads
