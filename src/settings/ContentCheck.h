#pragma once
// Checks a whole content folder: loads every settings asset into the given database and
// answers every fault and warning found, including the checks that need all assets at once
// (the "Settings" root present, references resolved, unique names and captions). Other layers
// add their own checks (the kit's track files) through `extra`; each runs after loading, with
// the loaded assets, and adds to the same report.

#include "settings/AssetDatabase.h"
#include "settings/ContentReport.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace GameBalance {

using ExtraContentCheck =
    std::function<void(const std::filesystem::path& dir, AssetDatabase& assets, ContentReport& report)>;

ContentReport CheckContent(const std::filesystem::path& dir, AssetDatabase& into,
                           const std::vector<ExtraContentCheck>& extra = {});

}  // namespace GameBalance
