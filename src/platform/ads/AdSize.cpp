/*
 * Works out the height of an adaptive banner from the screen's shape, and names banner positions
 * as text.
 */
#include "platform/ads/AdSize.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"

namespace ads {

AdSize AdSize::AnchoredAdaptive(Orientation orientation, float width) {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  bool landscape = w >= h;
  if (orientation == Orientation::Landscape) landscape = true;
  if (orientation == Orientation::Portrait) landscape = false;
  // At least 1, so a screen reported as 0 wide or high cannot cause a division by zero.
  const float shorter = std::max(1.0f, std::min(w, h));
  const float heightDp = (landscape ? std::min(w, h) : std::max(w, h)) * kScreenShortSideDp / shorter;
  // A 1920 x 1080 landscape screen is 411 dp high, and 15% rounds to 62; held upright it is about
  // 731 dp high, and 110 is cut to 90.
  const float height = std::clamp(std::round(heightDp * 0.15f), 50.0f, 90.0f);
  return {width, height, true};
}

const char* ToString(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  return "?";
}

}  // namespace ads
