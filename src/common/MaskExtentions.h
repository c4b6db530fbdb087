#pragma once
// LayerInMask: true when bit (layer mod 32) of the mask is set.
//
// A negative layer wraps to a non-negative remainder (-1 is layer 31) and the bit is taken with
// an unsigned shift, so no layer number can shift out of range.

#include "platform/engine/LayerMask.h"

#include <cstdint>

namespace MaskExtentions {

constexpr bool LayerInMask(std::int32_t maskValue, int layer) {
  const int bit = ((layer % 32) + 32) % 32;
  return ((static_cast<std::uint32_t>(maskValue) >> bit) & 1u) != 0;
}

inline bool LayerInMask(engine::LayerMask mask, int layer) {
  return LayerInMask(static_cast<std::int32_t>(mask.value), layer);
}

}  // namespace MaskExtentions
