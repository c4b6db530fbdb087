#pragma once
// Where the game shows ads: the scene content that calls the ads components.
//
// AddAdsObjects (called by the main-menu scene) makes the "AdManager" object, kept across
// scene loads: AdManager (its top banner is on screen from the first menu on), IAPManageer,
// an AdsScript, the scene script "AdsScript" and RaceAdCues, which tells that script what the
// race is doing. The script shows the interstitial on the way from a finished race back to the
// menu:
//
//   Idle --RaceEnded--> RaceOver --MenuLoaded--> Interstitial (AdManager.InvokeAd) --Shown--> Idle
//                       RaceOver --RaceStarted--> Idle   (the race was restarted instead)
//
// The cues are global events ("RaceStarted", "RaceEnded", "MenuLoaded"), so other scene
// scripts can react to them too. A second call (the menu loaded again) makes a duplicate
// manager, which removes its object at once with everything on it: nothing is doubled.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Fresh.h"

namespace engine {
class World;
}

namespace scenes {

inline constexpr const char* kRaceStartedEvent = "RaceStarted";
inline constexpr const char* kRaceEndedEvent = "RaceEnded";
inline constexpr const char* kMenuLoadedEvent = "MenuLoaded";

void AddAdsObjects(engine::World& world);

// Broadcasts the race cues: "RaceStarted" and "RaceEnded" once per race, as the race
// controller reports them, and "MenuLoaded" each time the main-menu scene is loaded.
class RaceAdCues final : public engine::Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  struct Run {
    bool started = false;
    bool ended = false;
    engine::Subscription loaded;
  };
  engine::Fresh<Run> m_Run;
};

}  // namespace scenes
