#pragma once
// engine::Light: a directional light (the sun) shining along its object's forward (+z).
//
// Contract:
// - main() is the first live, enabled light of the current World, or nullptr; a front end
//   lights the scene with it (colour × intensity, plus an ambient share) and without one uses a
//   plain light from above.
// - shadows says whether this light casts shadows at all; ShadowsOn() is that and the current
//   quality level's shadow flag, which is what a front end follows.

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

#include <glm/vec3.hpp>

namespace engine {

class World;

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  Light() = default;
  Light(const Light&) = default;

  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  float ambientIntensity = 0.35f;  // share of the colour that lights faces turned away
  LightShadows shadows = LightShadows::Soft;

  static Light* main();
  static Light* MainOf(const World& world);

  glm::vec3 direction() const;  // world direction the light travels
  bool ShadowsOn() const;
};

}  // namespace engine
