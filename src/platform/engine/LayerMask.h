#pragma once
// Layers and layer masks. A World has 32 layers (0..31), each with an optional name; a
// LayerMask holds one bit per layer.
//
// Default names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI";
// the others are unnamed until SetName. Names are per World (LayerNames), read through the
// static helpers of LayerMask on the current context's World.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

constexpr int kLayerCount = 32;

struct LayerMask {
  std::uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}
  static constexpr LayerMask Everything() { return LayerMask(0xffffffffu); }
  static constexpr LayerMask Of(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask(1u << static_cast<unsigned>(layer)) : LayerMask();
  }
  // False for layers outside 0..31.
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (value >> static_cast<unsigned>(layer)) & 1u;
  }
  constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
  constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
  constexpr bool operator==(const LayerMask&) const = default;

  // On the current World's layer names. NameToLayer gives -1 for an unknown name; GetMask
  // skips unknown names.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

class LayerNames {
 public:
  LayerNames();
  // Names layer 0..31 (an empty name clears it). Other layers are refused with an error.
  void SetName(int layer, std::string name);
  const std::string& Name(int layer) const;  // empty for unnamed or out-of-range layers
  int Find(std::string_view name) const;     // -1 when no layer has that name
  LayerMask Mask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kLayerCount> m_Names;
};

}  // namespace engine
