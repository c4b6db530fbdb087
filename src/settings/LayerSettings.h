#pragma once
// Physics layer masks: the road and the braking ground that slows a car down.
// A mask holds one bit per layer (test a layer with MaskExtentions::LayerInMask).

#include "settings/Asset.h"

#include "platform/engine/LayerMask.h"

namespace GameBalance {

class LayerSettings : public Asset {
 public:
  engine::LayerMask RoadMask() const { return m_RoadMask; }  // stays in the asset; nothing reads it
  engine::LayerMask BrakingGroundMask() const { return m_BrakingGroundMask; }

 private:
  friend struct detail::AssetParsers;

  engine::LayerMask m_RoadMask;
  engine::LayerMask m_BrakingGroundMask;
};

}  // namespace GameBalance
