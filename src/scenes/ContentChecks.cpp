#include "scenes/ContentChecks.h"

#include "platform/kit/TrackCheck.h"
#include "platform/kit/TrackFile.h"
#include "settings/ContentLoader.h"
#include "settings/MultiplayerSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

#include <string>

namespace scenes {
namespace {

namespace fs = std::filesystem;

// Every track preset names a scene with a track file, and every track file is sound.
void CheckTrackFiles(const fs::path& dir, GameBalance::AssetDatabase& assets, GameBalance::ContentReport& report) {
  const fs::path folder = dir / GameBalance::kTrackGeometryFolder;
  for (const auto& track : assets.AllOf<GameBalance::TrackPreset>()) {
    if (track->SceneName().empty()) continue;
    const std::string file = std::string(GameBalance::kTrackGeometryFolder) + "/" + track->SceneName() + ".json";
    if (kit::TrackFilePath(dir, track->SceneName()).empty())
      report.Fault(track->file(), "m_SceneName", "scene \"" + track->SceneName() + "\" is not a plain scene name");
    else if (!fs::exists(dir / file))
      report.Fault(track->file(), "m_SceneName", "scene \"" + track->SceneName() + "\" has no track file " + file);
  }
  if (!fs::is_directory(folder)) return;  // each preset above already names what is missing
  for (const std::string& line : kit::CheckTrackFolder(folder)) {
    // Lines read "<file>: <fault>"; files are shown relative to the content folder.
    const auto colon = line.find(": ");
    std::string file = colon == std::string::npos ? std::string(GameBalance::kTrackGeometryFolder) : line.substr(0, colon);
    const std::string fault = colon == std::string::npos ? line : line.substr(colon + 2);
    std::error_code ec;
    const fs::path relative = fs::relative(file, dir, ec);
    if (!ec && !relative.empty() && relative.native().rfind("..", 0) != 0) file = relative.generic_string();
    else if (fs::path(file).parent_path().empty()) file = std::string(GameBalance::kTrackGeometryFolder) + "/" + file;
    report.Fault(file, "", fault);
  }
}

// A room's players each start from a position of their own: every multiplayer track has at least
// as many start positions as a room holds players.
void CheckRoomStarts(const fs::path& dir, GameBalance::AssetDatabase& assets, GameBalance::ContentReport& report) {
  for (const auto& multiplayer : assets.AllOf<GameBalance::MultiplayerSettings>()) {
    const int players = multiplayer->MaxPlayersInRoom();
    for (const auto& ref : multiplayer->AvailableTracksForMultiplayer()) {
      const GameBalance::TrackPreset* track = ref.get();
      const fs::path file = kit::TrackFilePath(dir, track->SceneName());
      if (file.empty() || !fs::is_regular_file(file)) continue;  // faulted by the track checks
      const kit::TrackLoadResult loaded = kit::LoadTrackFile(file);
      if (!loaded.Track) continue;
      const int starts = static_cast<int>(loaded.Track->StartPositions.size());
      if (starts < players)
        report.Fault(multiplayer->file(), "m_MaxPlayersInRoom",
                     fmt::format("a room holds {0} players but track \"{1}\" has {2} start positions", players,
                                 track->name(), starts));
    }
  }
}

}  // namespace

GameBalance::ContentReport CheckGameContent(const std::filesystem::path& dir, GameBalance::AssetDatabase& assets) {
  return GameBalance::CheckContent(dir, assets, {CheckTrackFiles, CheckRoomStarts});
}

}  // namespace scenes
