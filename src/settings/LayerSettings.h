#pragma once
// Physics layer masks: the road and the braking ground that slows a car down.
// A mask holds one bit per layer (test a layer with MaskExtentions::LayerInMask).

#include "settings/Asset.h"

#include <cstdint>

namespace GameBalance {

class LayerSettings : public Asset {
 public:
  std::uint32_t RoadMask() const { return m_RoadMask; }  // stays in the asset; nothing reads it
  std::uint32_t BrakingGroundMask() const { return m_BrakingGroundMask; }

 private:
  friend struct detail::AssetParsers;

  std::uint32_t m_RoadMask = 0;
  std::uint32_t m_BrakingGroundMask = 0;
};

}  // namespace GameBalance
