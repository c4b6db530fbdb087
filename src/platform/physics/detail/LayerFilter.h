#pragma once
// Decides which fixtures may touch: by the world's layer matrix over all 32 layers (Box2D's
// own filter bits have only 16), and never two ground surfaces or a surface and a solid
// static collider.

#include "platform/physics/Layers.h"
#include "platform/physics/detail/ColliderInfo.h"

#include <box2d/b2_world_callbacks.h>

namespace physics::detail {

class LayerFilter final : public b2ContactFilter {
 public:
  explicit LayerFilter(const LayerMatrix& layers) : m_Layers(layers) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    const ColliderInfo* ia = InfoOf(a);
    const ColliderInfo* ib = InfoOf(b);
    const int la = ia ? ia->layer : 0;
    const int lb = ib ? ib->layer : 0;
    if (ia && ib && ia->surface && ib->surface) return false;
    return m_Layers.Touch(la, lb);
  }

 private:
  const LayerMatrix& m_Layers;
};

}  // namespace physics::detail
