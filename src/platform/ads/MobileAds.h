#pragma once
// ads::MobileAds: initialising the ads service of the current game context.
//
// Contract:
// - Initialize(appId) initialises once per context: the first call records the app id and
//   answers true; later calls change nothing and answer false. Loads do not wait for it (the
//   service initialises itself on the first load, as phone ads services do), so ads load even
//   while the privacy dialog is still open.

#include <string>

namespace ads {

struct MobileAds {
  static bool Initialize(const std::string& appId);
  static bool IsInitialized();
  static const std::string& AppId();  // empty until initialised
};

}  // namespace ads
