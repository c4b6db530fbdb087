#pragma once
// engine::ShadowProjector: a soft dark blob cast straight down from its object onto the ground
// (y = 0), the cheap shadow of a car when the quality level draws no real shadows. Headless it
// is state; a front end draws every active, enabled projector as a quad on the ground, turned
// with the object's heading (yaw only), `size` across (x) and along (z), darkest at the middle
// and fading to nothing at the rim.
//
// Whether a blob or real shadows show is scene content: the car's shadow object carries a
// component that switches it on only while real shadows are off.

#include "platform/engine/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class ShadowProjector final : public Component {
 public:
  glm::vec2 size{2.2f, 4.8f};  // metres across and along the object's forward
  float opacity = 0.55f;       // darkness at the centre, 0..1
  float softness = 0.45f;      // share of the half-size over which it fades at the rim

  ShadowProjector() = default;
  ShadowProjector(const ShadowProjector&) = default;

  // Where the blob lies: below the object on the ground, a little above it so it never fights
  // the road's surface for depth.
  glm::vec3 GroundCentre() const;
  // The blob's forward on the ground (unit, y = 0), from the object's heading; +z when the
  // object points straight up or down.
  glm::vec3 GroundForward() const;
};

}  // namespace engine
