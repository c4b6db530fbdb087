#pragma once
// Speed-limit zones a track's route calls for, worked out from the route's curvature and the
// cars' grip, for a designer to paste into the track file.
//
// Computer drivers aim at a point ahead on the route and slow down with the angle to it, which
// reads a sharp corner too late (on the shipped tracks, corners without a zone left them at
// about half the corner speed and with many times the resets). A zone makes them brake to its
// limit before the corner. Each corner that asks for less than `shedShare` of the speed a car reaches on its
// approach (the safe speeds, and at most 4 m/s^2 gained after each slower stretch) gets one zone: a rectangle across the road on the approach, as long as braking from
// the approach speed takes (20 to 80 m), ending at the corner's entry, its limit the corner's
// safe speed rounded down to 5 km/h.
// The safe speed at a point is sqrt(grip * g / curvature) (curvature over 8 m of route) times
// `margin`, at most the computer drivers' top speed; with the lowest tyre grip of the cars,
// every car can take it. The default margin is the one at which the shipped tracks' hand-set
// zones come out (their hairpins at 55 km/h, the harbour corner at 75 to 80).

#include "platform/kit/TrackData.h"

#include <vector>

namespace kit {

struct ZoneSuggestionInputs {
  float grip = 1.0f;            // tyre grip (friction coefficient) of the least gripping car
  float topSpeedKph = 160.0f;   // the computer drivers' speed on a straight (AiConfig.MaxSpeed)
  float shedShare = 0.55f;      // corners slower than this share of their approach speed get a zone
  float margin = 1.35f;         // on the friction-circle speed sqrt(grip * g / curvature)
};

// Zones in driving order from the finish line; empty for a route with no such corner (or no
// route at all).
std::vector<TrackSpeedLimitZone> SuggestSpeedLimitZones(const TrackData& track, const ZoneSuggestionInputs& inputs);

// The safe speed (km/h) the route allows at each metre from the finish line (for drawing).
std::vector<float> SafeSpeedProfile(const TrackData& track, const ZoneSuggestionInputs& inputs);

}  // namespace kit
