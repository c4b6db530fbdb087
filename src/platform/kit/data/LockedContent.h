#pragma once
// Content that may have to be unlocked first: the base of car and track presets.
//
// The unlock rule, read through the current context's PlayerProfile:
// - IsUnlocked: Unlocked content always; UnlockByMoney content once its bought marker
//   ("<asset>_Bought") exists; UnlockByTrackComleted content once the completed marker of
//   CompleteTrackForUnlock ("<track>_Comleted") exists.
// - CanUnlock: only UnlockByMoney content that is not yet unlocked, with money >= Price.
// - TryUnlock: when CanUnlock, lowers the money by Price (raising the money-changed event) and
//   sets the bought marker in one stored transaction, and answers true; otherwise changes
//   nothing and answers false.

#include "settings/Asset.h"

namespace GameBalance {
class TrackPreset;
}

namespace kit {

enum class UnlockType { Unlocked = 0, UnlockByMoney = 1, UnlockByTrackComleted = 2 };

class LockedContent : public GameBalance::Asset {
 public:
  UnlockType GetUnlockType() const { return Unlock; }
  int GetPrice() const { return Price; }
  GameBalance::TrackPreset* GetCompleteTrackForUnlock() const { return CompleteTrackForUnlock.get(); }

  bool IsUnlocked() const;
  bool CanUnlock() const;
  bool TryUnlock();

 protected:
  friend struct GameBalance::detail::AssetParsers;

  UnlockType Unlock = UnlockType::Unlocked;
  int Price = 0;
  GameBalance::AssetRef<GameBalance::TrackPreset> CompleteTrackForUnlock;
};

}  // namespace kit
