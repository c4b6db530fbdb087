#pragma once
// Draws a track file to a PNG picture for its designer: ground areas (road grey, grass green,
// gravel sand, other layers dark), walls white, the route yellow with arrows every tenth of a
// lap, speed-limit zones red, tagged objects orange, the start grid's slots blue (the pole
// brighter) and the finish line checked black and white. North (+z) is up;
// the picture is fitted to the track, `longSide` pixels on its longer side.

#include "platform/kit/TrackData.h"

#include <filesystem>
#include <string>

namespace app {

// Returns an empty string, or what went wrong (the file could not be written).
std::string DrawTrackPreview(const kit::TrackData& track, const std::filesystem::path& png, int longSide = 1600);

}  // namespace app
