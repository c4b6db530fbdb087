/*
 * Answers whether content is open by looking up markers in PlayerProfile at each call, so a
 * purchase or a finished track counts at once.
 */
#include "platform/kit/data/LockedContent.h"

#include "platform/kit/data/PlayerProfile.h"
#include "settings/TrackPreset.h"

namespace kit {

bool LockedContent::IsUnlocked() const {
  switch (Unlock) {
    case UnlockType::Unlocked: return true;
    case UnlockType::UnlockByMoney: return PlayerProfile::IsBought(name());
    case UnlockType::UnlockByTrackComleted: {
      const GameBalance::TrackPreset* track = CompleteTrackForUnlock.get();
      return track && PlayerProfile::IsCompleted(track->name());
    }
  }
  return false;
}

bool LockedContent::CanUnlock() const {
  // Content already unlocked cannot be bought again (it would only cost money).
  return Unlock == UnlockType::UnlockByMoney && !IsUnlocked() && PlayerProfile::Money() >= Price;
}

bool LockedContent::TryUnlock() {
  if (!CanUnlock()) return false;
  // Buy checks the money again inside its transaction and can still answer false.
  return PlayerProfile::Buy(name(), Price);
}

}  // namespace kit
