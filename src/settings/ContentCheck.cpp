/*
 * Loads a folder, then adds the root check and the callers' own checks to the same report.
 */
#include "settings/ContentCheck.h"

#include "settings/ContentLoader.h"
#include "settings/Settings.h"

namespace GameBalance {

ContentReport CheckContent(const std::filesystem::path& dir, AssetDatabase& into,
                           const std::vector<ExtraContentCheck>& extra) {
  ContentReport report = LoadContent(dir, into);
  // Without a folder the later checks would only repeat this fault. The text must match the one
  // LoadContent writes.
  if (report.faults.size() == 1 && report.faults[0].message == "content folder not found") return report;
  // True for a missing root and for one of another type; FindAsset tells them apart.
  if (!into.Find<Settings>(Settings::kAssetName)) {
    const auto other = into.FindAsset(Settings::kAssetName);
    report.Fault(other ? other->file() : std::string(Settings::kAssetName) + ".json", "",
                 other ? "the asset \"Settings\" must be of type Settings"
                       : "the root asset \"Settings\" is missing; nothing can be loaded without it");
  }
  for (const auto& check : extra)
    if (check) check(dir, into, report);
  return report;
}

}  // namespace GameBalance
