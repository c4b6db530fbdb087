#pragma once
// CameraResolution: asks for the game's fixed screen mode, 960 × 640 full screen at 60 Hz,
// before its first frame.

#include "platform/engine/Component.h"

namespace components {

class CameraResolution final : public engine::Component {
 public:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  static constexpr int kRefreshRate = 60;

  void Start() override;
};

}  // namespace components
