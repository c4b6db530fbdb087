#include "settings/AdsSettings.h"

#include "settings/AssetDatabase.h"
#include "settings/B.h"

namespace GameBalance {

const AdsSettings& AdsSettings::Current() {
  B::Settings();  // loads the content folder on first use
  if (auto found = AssetDatabase::Current().Find<AdsSettings>(kAssetName)) return *found;
  static const AdsSettings defaults;
  return defaults;
}

}  // namespace GameBalance
