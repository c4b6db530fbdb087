#pragma once
// Judges a track's geometry, so a bad track file is found when content is checked rather than
// in a race.
//
// Each fault is one line "<file>: <fault>". The faults found:
// - fewer than 3 waypoints; no outer border, or more than one;
// - a border chain that crosses itself, or two chains that cross each other;
// - a waypoint outside the borders (outside the outer loop or inside an inner one), or a route
//   that passes through a border between waypoints;
// - no start positions; start positions overlapping each other, a border, or lying outside;
// - a finish line that does not cross the route;
// - malformed parts (polygons of fewer than 3 points, limits or sizes not above 0, a scene name
//   that does not match the file).
// An empty list means the track is sound.

#include "platform/kit/TrackData.h"
#include "platform/kit/TrackFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

std::vector<std::string> CheckTrack(const TrackData& track, std::string_view fileName);

// Checks what LoadTrackFile made of one file: its load error, or the track's faults.
std::vector<std::string> CheckLoadedTrackFile(const std::filesystem::path& path, const TrackLoadResult& loaded);

// Loads and checks one file; a file that does not load gives its load error.
std::vector<std::string> CheckTrackFile(const std::filesystem::path& path);

// The *.json files of a folder in name order; ec tells when the folder cannot be read.
std::vector<std::filesystem::path> TrackFiles(const std::filesystem::path& folder, std::error_code& ec);

// Checks every *.json file of a folder, in name order. A missing or empty folder is a fault.
std::vector<std::string> CheckTrackFolder(const std::filesystem::path& folder);

// Checks the track files of a content folder (content/tracks) and that each scene named by the
// track presets has one.
std::vector<std::string> CheckTrackScenes(const std::filesystem::path& contentDir,
                                          const std::vector<std::string>& sceneNames);

}  // namespace kit
