#pragma once
// Target frame rates per platform.

#include "settings/Asset.h"

namespace GameBalance {

class GraphicsSettings : public Asset {
 public:
  // The mobile rate on a mobile platform, the standalone rate otherwise.
  int TargetFPS(bool mobilePlatform) const { return mobilePlatform ? m_TargetFPSMobile : m_TargetFPSStandalone; }
  int TargetFPSStandalone() const { return m_TargetFPSStandalone; }
  int TargetFPSMobile() const { return m_TargetFPSMobile; }

 private:
  friend struct detail::AssetParsers;

  int m_TargetFPSStandalone = 60;
  int m_TargetFPSMobile = 30;
};

}  // namespace GameBalance
