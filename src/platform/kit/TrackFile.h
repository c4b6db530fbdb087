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
// Units: metres for points and sizes, degrees for headings (0 faces +z, 90 faces +x), km/h for
// zone limits. Loading never throws: a bad file gives no track and an error naming the file and
// the fault (a JSON syntax error with its line and column). A file beyond TrackFileLimits is
// refused with the limit it passes. Loading only reads the format; CheckTrack (TrackCheck.h)
// judges the geometry.

#include "platform/kit/TrackData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// What one track file may hold. The checks and a race's set-up take time and memory in
// proportion to these, so a file beyond them is refused rather than left to run for minutes.
struct TrackFileLimits {
  static constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;  // 16 MiB
  static constexpr std::size_t kMaxPoints = 250000;  // all points of the file together
  static constexpr std::size_t kMaxWaypoints = 10000;
  static constexpr std::size_t kMaxStartPositions = 64;
  static constexpr std::size_t kMaxParts = 1000;  // borders, zones, objects, ground areas: each list
  static constexpr float kMaxCoordinate = 100000.0f;  // metres from the origin along x or z
};

struct TrackLoadResult {
  std::optional<TrackData> Track;
  std::string Error;  // "<file>: <fault>" when Track is empty
};

// Parses the text of a track file; fileName only names the file in errors.
TrackLoadResult ParseTrack(std::string_view json, std::string_view fileName);
TrackLoadResult LoadTrackFile(const std::filesystem::path& path);

std::string TrackToJson(const TrackData& track);
// The "speedLimitZones" member alone, as one JSON object ({"speedLimitZones": [...]}).
std::string SpeedLimitZonesToJson(const std::vector<TrackSpeedLimitZone>& zones);

// True for a scene name that can name a file: letters, digits, '_' and '-' only, so a name from
// content can never reach outside the track folder.
bool IsPlainSceneName(std::string_view sceneName);

// The folder of shipped track files and the file of one scene (empty for a name that is not
// plain).
std::filesystem::path TrackFolder(const std::filesystem::path& contentDir);
std::filesystem::path TrackFilePath(const std::filesystem::path& contentDir, std::string_view sceneName);

}  // namespace kit
