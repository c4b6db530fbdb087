/*
 * Looks the light up afresh on each call instead of caching it, so when the current one is
 * disabled the next enabled light found takes over.
 */
#include "platform/engine/render/Light.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

Light* Light::main() { return MainOf(World::Current()); }

Light* Light::MainOf(const World& world) {
  for (Light* l : world.FindObjectsOfType<Light>())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

glm::vec3 Light::direction() const { return transform().forward(); }

bool Light::ShadowsOn() const { return shadows != LightShadows::None && world().application().shadowsOn(); }

}  // namespace engine
