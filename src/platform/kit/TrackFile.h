#pragma once
// Reading and writing track files (JSON, content/tracks/<SceneName>.json).
//
// Format (every point is [x, z]; optional parts may be left out):
//   { "sceneName": "HairpinValley", "routeTolerance": 10,
//     "startSlot": {"length": 5, "width": 2.4},
//     "borders": [{"name": "outer", "role": "outer", "closed": true, "points": [[x, z], ...]}],
//     "waypoints": [[x, z], ...],
//     "startPositions": [{"position": [x, z], "heading": 90}, ...],
//     "finishLine": {"from": [x, z], "to": [x, z]},
//     "speedLimitZones": [{"name": "", "polygon": [...], "limit": 60, "brake": true}],
//     "objects": [{"name": "", "tag": "ResetCarTrigger", "trigger": true, "polygon": [...]}],
//     "ground": {"defaultLayer": "Gravel", "areas": [{"name": "road", "layer": "Road", "polygon": [...]}]} }
//
// Loading never throws: a bad file gives no track and an error naming the file and the fault.
// Loading only reads the format; CheckTrack (TrackCheck.h) judges the geometry.

#include "platform/kit/TrackData.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

struct TrackLoadResult {
  std::optional<TrackData> Track;
  std::string Error;  // "<file>: <fault>" when Track is empty
};

// Parses the text of a track file; fileName only names the file in errors.
TrackLoadResult ParseTrack(std::string_view json, std::string_view fileName);
TrackLoadResult LoadTrackFile(const std::filesystem::path& path);

std::string TrackToJson(const TrackData& track);

// True for a scene name that can name a file: letters, digits, '_' and '-' only, so a name from
// content can never reach outside the track folder.
bool IsPlainSceneName(std::string_view sceneName);

// The folder of shipped track files and the file of one scene (empty for a name that is not
// plain).
std::filesystem::path TrackFolder(const std::filesystem::path& contentDir);
std::filesystem::path TrackFilePath(const std::filesystem::path& contentDir, std::string_view sceneName);

}  // namespace kit
