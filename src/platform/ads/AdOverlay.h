#pragma once
// The ads overlay's components: what a shown banner and a shown interstitial are in the scene,
// so a front end draws them with the rest of the UI and tests can read them.
//
// - BannerStrip sits on a banner's UI object: an Image strip with the banner's rectangle on
//   the overlay canvas, a Text label, and a Button whose click opens the ad (keys and pads
//   never navigate to it).
// - InterstitialPanel sits on an interstitial's full-screen panel: a dark Image over the whole
//   screen, a title, the ad unit and a Close button; Escape closes it as the button does.

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Button;
class Text;
class Selectable;
}  // namespace engine

namespace ads {

class BannerView;
class InterstitialAd;

inline constexpr const char* kInterstitialTitle = "Test interstitial";
inline constexpr const char* kBannerLabelPrefix = "Test ad";

class BannerStrip final : public engine::Component {
 public:
  std::weak_ptr<BannerView> banner;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::Button> button;
};

class InterstitialPanel final : public engine::Component {
 public:
  std::weak_ptr<InterstitialAd> interstitial;
  engine::Ref<engine::Button> closeButton;
  // What the event system had selected before the panel took the focus; given back on close.
  engine::Ref<engine::Selectable> previousSelection;

  void Update() override;
};

}  // namespace ads
