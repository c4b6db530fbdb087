#pragma once
// The small input record every driver of a car produces: the player, the AI, a network copy.

namespace kit {

struct CarInput {
  float Horizontal = 0.0f;  // steering, -1 full left .. +1 full right
  float Vertical = 0.0f;    // +1 full throttle .. -1 full brake, or reverse once stopped
  bool HandBrake = false;   // locks the rear wheels
};

}  // namespace kit
