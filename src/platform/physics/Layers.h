#pragma once
// Physics layers and masks. A collider takes its object's layer (0..31, the engine's layers);
// which layers touch each other is one symmetric matrix per physics world, all on by default.

#include <array>
#include <cstddef>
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
    if (!Valid(a) || !Valid(b)) return;
    if (ignore) {
      RowOf(a) &= ~MaskOf(b);
      RowOf(b) &= ~MaskOf(a);
    } else {
      RowOf(a) |= MaskOf(b);
      RowOf(b) |= MaskOf(a);
    }
  }
  bool Touch(int a, int b) const { return InMask(b, Row(a)); }
  // The layers that a collider on this layer touches (none for a layer out of range).
  LayerMask Row(int layer) const { return Valid(layer) ? m_Rows[static_cast<std::size_t>(layer)] : 0u; }

 private:
  static constexpr bool Valid(int layer) { return layer >= 0 && layer < kLayerCount; }
  // Only for a layer already checked with Valid.
  LayerMask& RowOf(int layer) { return m_Rows[static_cast<std::size_t>(layer)]; }

  std::array<LayerMask, kLayerCount> m_Rows{};
};

}  // namespace physics
