#pragma once
// Judges a track's geometry, so a bad track file is found when content is checked rather than
// in a race.
//
// Each fault or warning is one line "<file>: <what>". The faults found:
// - fewer than 3 waypoints; no outer border, or more than one;
// - a border chain that crosses itself, or two chains that cross each other;
// - a waypoint outside the borders (outside the outer loop or inside an inner one), or a route
//   that passes through a border between waypoints;
// - a route that does not go round once in one direction: it crosses itself or turns back on
//   itself (two waypoints swapped, points going there and back), or crosses the finish line
//   other than once a lap;
// - no start positions; start positions overlapping each other, a border, or lying outside;
// - a finish line that does not cross the route;
// - a ground layer name the game's layers do not know (the names LayerSettings' masks use);
// - malformed parts (polygons of fewer than 3 points, limits or sizes not above 0, a scene name
//   that does not match the file).
// The warnings: a start position heading against the route or lying past the finish line, and
// an object tag that nothing in the game reacts to (kKnownTags).
// Every check takes time near linear in the number of points (segment grids and banded loops
// for the pair and inside tests), so a file within TrackFileLimits is judged in well under a
// second.

#include "platform/kit/TrackData.h"
#include "platform/kit/TrackFile.h"
#include "settings/C.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Object tags something in the game reacts to: "ResetCarTrigger" (a trigger that puts a car
// back on the track) and "ResetDriftCollision" (an obstacle whose touch ends a drift).
inline constexpr std::string_view kKnownTags[] = {GameBalance::C::ResetCarTriggerTag, GameBalance::C::ResetDriftTag};

struct TrackFindings {
  std::vector<std::string> faults;    // the track must not be raced
  std::vector<std::string> warnings;  // likely mistakes; the track can be raced
};

TrackFindings JudgeTrack(const TrackData& track, std::string_view fileName);
// The faults of JudgeTrack only; an empty list means the track is sound.
std::vector<std::string> CheckTrack(const TrackData& track, std::string_view fileName);

// Judges what LoadTrackFile made of one file: its load error, or the track's findings.
TrackFindings JudgeLoadedTrackFile(const std::filesystem::path& path, const TrackLoadResult& loaded);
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
