#pragma once
// ads::LocalProvider: the ads service of one game context, served on this machine. It fills,
// fails and opens ads as its behaviour says (read from the ads settings asset when the
// provider is made; tests change `behaviour` directly), so every path of the ads components
// can run with no network and nothing ever sent anywhere.
//
// Contract:
// - One provider per GameContext (Current()), made on first use.
// - Loads are answered on the main thread in the Update phase (engine::ServicePumps), at the
//   earliest `loadDelay` seconds of real time after the load and never inside LoadAd. The
//   first `failFirstLoads` loads fail, then a load fills when `fill` is on and fails with
//   "No fill" (AdError::kNoFill) when it is off.
// - A banner whose ad has been on screen `openBannerAfter` seconds of real time is opened (as
//   if the player tapped it), once per ad; a negative value leaves opening to the player (a
//   click on the strip, or Open from code). An interstitial shown for `closeInterstitialAfter`
//   seconds of real time is closed; a negative value leaves closing to the player.
// - Banners and interstitials are drawn on the ads overlay: a canvas kept across scene loads,
//   above every other canvas (kOverlaySortingOrder).
// - Requests() lists every load served, in order, with its ad unit and request.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdRequest.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace engine {
class GameObject;
}

namespace ads {

class BannerView;
class InterstitialAd;

class LocalProvider {
 public:
  static constexpr int kOverlaySortingOrder = 30000;

  struct Behaviour {
    bool fill = true;
    int failFirstLoads = 0;
    float loadDelay = 0.5f;
    float openBannerAfter = -1.0f;
    float closeInterstitialAfter = -1.0f;
  };
  struct ServedRequest {
    std::string adUnitId;
    AdRequest request;
    double at = 0;  // real time of the load
  };

  LocalProvider();
  ~LocalProvider();
  LocalProvider(const LocalProvider&) = delete;
  LocalProvider& operator=(const LocalProvider&) = delete;

  static LocalProvider& Current();

  Behaviour behaviour;

  const std::vector<ServedRequest>& Requests() const { return m_Requests; }
  int LoadCount() const { return static_cast<int>(m_Requests.size()); }
  // Loads not answered yet.
  std::size_t PendingLoads() const { return m_Pending.size(); }

  // The player opens a shown banner's ad; answers whether it was shown.
  bool Open(BannerView& banner);
  // The player closes the interstitial on screen; answers whether one was showing.
  bool Close(InterstitialAd& interstitial);
  bool CloseShownInterstitial();

  // Live (not destroyed) banners and interstitials made in this context, in creation order.
  std::vector<std::shared_ptr<BannerView>> Banners() const;
  std::shared_ptr<InterstitialAd> ShownInterstitial() const;
  // The overlay canvas object, none before the first ad is drawn.
  engine::GameObject* overlay() const { return m_Overlay.Get(); }

  // Used by BannerView and InterstitialAd.
  void Track(const std::shared_ptr<BannerView>& banner);
  void Track(const std::shared_ptr<InterstitialAd>& interstitial);
  std::uint64_t Load(const std::string& adUnitId, const AdRequest& request);
  void Cancel(std::uint64_t ticket);
  void Layout(BannerView& banner);      // makes or places the strip and shows or hides it
  void DrawPanel(InterstitialAd& interstitial);  // makes the panel and shows or hides it
  double Now() const;

 private:
  struct Pending {
    std::uint64_t ticket;
    double due;
  };
  void Pump();
  void Answer(const Pending& pending);
  engine::GameObject& Overlay();

  std::vector<ServedRequest> m_Requests;
  std::vector<Pending> m_Pending;
  std::uint64_t m_NextTicket = 1;
  int m_Failed = 0;  // loads failed by failFirstLoads so far
  std::vector<std::weak_ptr<BannerView>> m_Banners;
  std::vector<std::weak_ptr<InterstitialAd>> m_Interstitials;
  engine::Ref<engine::GameObject> m_Overlay;
  engine::Subscription m_PumpSubscription;
};

}  // namespace ads
