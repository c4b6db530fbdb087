#pragma once
// The check of the numbers that the car presentation divides by: the sound settings'
// m_CollisionSoundMultiplier (impact speed to volume), each car's MaxRPM (revolutions to
// engine pitch) and its presentation's MaxTiltOnSpeed (speed to body roll). Each at or below 0
// is a fault; the game itself then uses the neutral factor (full volume, pitch ratio 0, full
// roll), so a bad file never divides by zero.

#include "settings/AssetDatabase.h"
#include "settings/ContentReport.h"

namespace GameBalance {

void CheckEffectsDivisors(const AssetDatabase& assets, ContentReport& report);

}  // namespace GameBalance
