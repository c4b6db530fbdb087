#pragma once
// Shakes the race camera once when a scene or animation event calls ShakeCamera, through the
// game's shared camera shaker.

#include "platform/engine/Component.h"

namespace presentation {

class CameraTrigger : public engine::Component {
 public:
  float Magnitude = 4.0f;
  float Roughness = 4.0f;
  float FadeOnTime = 1.0f;   // seconds
  float FadeOutTime = 1.0f;  // seconds

  void ShakeCamera();
};

}  // namespace presentation
