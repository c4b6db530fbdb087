#pragma once
// IAPManageer: at creation, switches the engine's usage analytics and performance reporting
// off (engine/Analytics.h); it has no fields and does nothing else.

#include "platform/engine/Component.h"

class IAPManageer : public engine::Component {
 public:
  void Awake() override;
};
