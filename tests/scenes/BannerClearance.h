#pragma once
// What the shown top banner hides: the live texts and controls of the game's own canvases
// whose screen rectangles overlap the banner's. A player can neither read nor press those, so
// screens keep their texts and controls out of the banner's place at the top middle.

#include "platform/ads/AdOverlay.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UIFactory.h"

#include <optional>
#include <string>
#include <vector>

namespace scenestest {

// The screen rectangle of the banner on screen, if one is.
inline std::optional<engine::Rect> ShownBanner(const engine::World& world) {
  for (const ads::BannerStrip* strip : world.FindObjectsOfType<ads::BannerStrip>())
    if (strip->isActiveAndEnabled()) return engine::RectOf(*strip).screenRect();
  return std::nullopt;
}

// The names of the texts (with their words) and the controls under `banner`.
inline std::vector<std::string> UnderBanner(const engine::World& world, const engine::Rect& banner) {
  const auto overlaps = [&](const engine::Rect& r) {
    return r.min.x < banner.max().x && banner.min.x < r.max().x && r.min.y < banner.max().y && banner.min.y < r.max().y;
  };
  const auto onOverlay = [](const engine::Component& c) {
    for (const engine::Transform* t = &c.transform(); t; t = t->parent())
      if (t->gameObject().GetComponent<ads::BannerStrip>() || t->gameObject().GetComponent<ads::InterstitialPanel>()) return true;
    return false;
  };
  std::vector<std::string> under;
  for (const engine::Text* text : world.FindObjectsOfType<engine::Text>()) {
    if (!text->isActiveAndEnabled() || text->text.empty() || text->drawColor().a <= 0.01f || onOverlay(*text)) continue;
    if (overlaps(engine::RectOf(*text).screenRect())) under.push_back(text->name() + " \"" + text->text + "\"");
  }
  for (const engine::Selectable* control : world.FindObjectsOfType<engine::Selectable>()) {
    if (!control->IsInteractable() || onOverlay(*control)) continue;
    if (overlaps(engine::RectOf(*control).screenRect())) under.push_back(control->name());
  }
  return under;
}

}  // namespace scenestest
