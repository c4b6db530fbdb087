#pragma once
// Loads the settings assets of a content folder into an asset database.
//
// Every settings asset is a JSON object in a .json file anywhere under the folder (except the
// track geometry under tracks/), with a "type" field naming its kind; its asset name is the
// file stem and references to other assets are asset names. Loading never stops at the first
// fault: every file is read and every fault is reported (malformed JSON, a missing required
// field, a wrong type, a value out of range, a reference to a missing asset or one of the wrong
// kind, a duplicate asset name or two that differ only in case, a duplicate car or track
// caption, a preset listed twice in one list, a file over kMaxAssetFileBytes). A JSON syntax
// error names its line and column. Unknown fields are warnings. Assets
// with faults in their own file are still loaded with what could be read; a file that is not
// valid JSON or has no known type is left out.

#include "settings/AssetDatabase.h"
#include "settings/ContentReport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace GameBalance {

// The folder under the content folder that holds track geometry, not settings assets.
inline constexpr const char* kTrackGeometryFolder = "tracks";

// The largest settings asset file read; a larger one is refused (settings are a few KiB).
inline constexpr std::uintmax_t kMaxAssetFileBytes = 1024u * 1024u;

ContentReport LoadContent(const std::filesystem::path& dir, AssetDatabase& into);

// The same from texts in memory: each pair is (file path relative to the content folder,
// JSON text). For tests and tools that build assets without a folder.
ContentReport LoadContentTexts(const std::vector<std::pair<std::string, std::string>>& files, AssetDatabase& into);

}  // namespace GameBalance
