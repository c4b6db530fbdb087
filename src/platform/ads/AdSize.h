#pragma once
// ads::AdSize and ads::AdPosition: how big a banner is and where on the screen it sits.
//
// Sizes are in density-independent units (dp): the ads overlay canvas lays out a phone-like
// screen kScreenShortSideDp (411) dp along its shorter side. The standard banner is 320 x 50; the
// anchored adaptive banner spans the given width (kFullWidth: the whole screen) with a height
// chosen for the screen: 15% of its height, between 50 and 90.

namespace ads {

enum class Orientation { Current, Landscape, Portrait };

inline constexpr float kScreenShortSideDp = 411.0f;

struct AdSize {
  static constexpr float kFullWidth = -1.0f;

  float width = 320.0f;
  float height = 50.0f;
  bool adaptive = false;

  static AdSize Banner() { return {320.0f, 50.0f, false}; }
  // The service's anchored adaptive banner for the orientation, at this width.
  static AdSize AnchoredAdaptive(Orientation orientation, float width);
  static AdSize FullWidthAnchoredAdaptive(Orientation orientation = Orientation::Current) {
    return AnchoredAdaptive(orientation, kFullWidth);
  }
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

const char* ToString(AdPosition position);

}  // namespace ads
