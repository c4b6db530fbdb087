#pragma once
// HideObjectIfShadowsEnabled: shows its object (a car's blob shadow) exactly while the current
// quality level draws no real shadows.
//
// Contract: at creation it subscribes to GameOptions.OnQualityChanged and applies once; each
// change applies again. It stays subscribed while its object is off (so a later change can
// switch it back on) and unsubscribes when destroyed.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"

namespace components {

class HideObjectIfShadowsEnabled final : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;
  void Apply();

 private:
  engine::Fresh<engine::Subscription> m_Subscription;
};

}  // namespace components
