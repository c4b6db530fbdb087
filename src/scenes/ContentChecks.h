#pragma once
// The checks a content folder passes before the game uses it, the same for every command:
// the settings' own (GameBalance::CheckContent), then the track files (every track preset's
// scene has one, and every file's geometry is sound) and the rooms (every multiplayer track has
// a start position for each player a room holds). Track faults name the file relative to the
// content folder.

#include "settings/AssetDatabase.h"
#include "settings/ContentCheck.h"

#include <filesystem>

namespace scenes {

GameBalance::ContentReport CheckGameContent(const std::filesystem::path& dir, GameBalance::AssetDatabase& assets);

}  // namespace scenes
