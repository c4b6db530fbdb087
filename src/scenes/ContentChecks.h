#pragma once
// The checks a content folder passes before the game uses it, the same for every command:
// the settings' own (GameBalance::CheckContent), then the track files and what the presets ask
// of them:
// - every track preset's scene has a track file (a plain file, not a folder), and every track
//   file is sound (kit::JudgeTrack; its warnings are passed on);
// - no two track files differ only in case;
// - a preset's computer cars and the player's car each have a start position;
// - every multiplayer track has a start position for each player a room holds.
// Track faults name the file relative to the content folder. Each track file is read once (up
// to four side by side, on threads of their own; findings come in file-name order all the
// same); the sound ones are handed back, so a race builds its scenes without reading them again.

#include "platform/kit/TrackData.h"
#include "settings/AssetDatabase.h"
#include "settings/ContentCheck.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace GameBalance {
class TrackPreset;
}

namespace scenes {

// The sound track files, by scene name.
using CheckedTracks = std::map<std::string, std::shared_ptr<const kit::TrackData>>;

// Which track presets a command may race on. Faults of the others' track files, and of files
// no such preset names, are warnings: they cannot spoil this race. Empty: every preset counts.
using TrackInUse = std::function<bool(const GameBalance::TrackPreset&)>;

struct CheckedContent {
  GameBalance::ContentReport report;
  CheckedTracks tracks;
};

CheckedContent CheckContentForUse(const std::filesystem::path& dir, GameBalance::AssetDatabase& assets,
                                  const TrackInUse& inUse = {});

// Every fault an error (what `countersteer content` reports).
GameBalance::ContentReport CheckGameContent(const std::filesystem::path& dir, GameBalance::AssetDatabase& assets);

// For a track a race was asked for and did not find in `listName` (m_Tracks, or the multiplayer
// list): when a track preset of that asset name exists, a line saying it is not listed and where
// to list it; otherwise empty.
std::string TrackNotListed(const GameBalance::AssetDatabase& assets, const std::string& assetName, bool online);

// The most a car or track may cost; content asking more (or a negative price) is refused.
constexpr int kMostPrice = 100000000;
void CheckPrices(const GameBalance::AssetDatabase& assets, GameBalance::ContentReport& report);

}  // namespace scenes
