#pragma once
// Physics layers and masks. A collider takes its object's layer (0..31, the engine's layers);
// which layers touch each other is one symmetric matrix per physics world, all on by default.

#include <array>
#include <cstdint>

namespace physics {

inline constexpr int kLayerCount = 32;
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

inline constexpr LayerMask MaskOf(int layer) {
  return (layer >= 0 && layer < kLayerCount) ? (1u << layer) : 0u;
}
inline constexpr bool InMask(int layer, LayerMask mask) { return (MaskOf(layer) & mask) != 0; }

class LayerMatrix {
 public:
  LayerMatrix() { m_Rows.fill(kAllLayers); }

  // Makes layers a and b pass through each other (ignore = true) or touch again.
  void SetIgnore(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (ignore) {
      m_Rows[a] &= ~MaskOf(b);
      m_Rows[b] &= ~MaskOf(a);
    } else {
      m_Rows[a] |= MaskOf(b);
      m_Rows[b] |= MaskOf(a);
    }
  }
  bool Touch(int a, int b) const { return a >= 0 && a < kLayerCount && InMask(b, m_Rows[a]); }
  // The layers that a collider on this layer touches.
  LayerMask Row(int layer) const {
    return (layer >= 0 && layer < kLayerCount) ? m_Rows[layer] : 0u;
  }

 private:
  std::array<LayerMask, kLayerCount> m_Rows{};
};

}  // namespace physics
