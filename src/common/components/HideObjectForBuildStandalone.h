#pragma once
// HideObjectForBuildStandalone: switches its object off at creation when the game does not run
// on a phone (touch controls and other phone-only objects).

#include "platform/engine/Component.h"

namespace components {

class HideObjectForBuildStandalone final : public engine::Component {
 public:
  void Awake() override;
};

}  // namespace components
