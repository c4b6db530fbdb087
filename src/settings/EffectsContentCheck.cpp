/*
 * Walks all sound settings, then all car presets, and files a separate fault against the asset's
 * own file for each divisor that is not above 0.
 */
#include "settings/EffectsContentCheck.h"

#include "settings/CarPreset.h"
#include "settings/SoundSettings.h"

namespace GameBalance {

namespace {
constexpr const char* kNeutral = "must be above 0 (at 0 or below the game ignores it)";
}

void CheckEffectsDivisors(const AssetDatabase& assets, ContentReport& report) {
  // The negated test also catches NaN, for which every ordering comparison is false; a plain <= 0
  // test would miss it.
  for (const auto& sound : assets.AllOf<SoundSettings>())
    if (!(sound->CollisionSoundMultiplier() > 0.0f)) report.Fault(sound->file(), "m_CollisionSoundMultiplier", kNeutral);
  for (const auto& car : assets.AllOf<CarPreset>()) {
    const CarTemplateData& t = car->CarTemplate();
    if (!(t.config.MaxRPM > 0.0f)) report.Fault(car->file(), "m_CarTemplate.config.MaxRPM", kNeutral);
    if (!(t.presentation.MaxTiltOnSpeed > 0.0f))
      report.Fault(car->file(), "m_CarTemplate.presentation.MaxTiltOnSpeed", kNeutral);
  }
}

}  // namespace GameBalance
