#pragma once
// B: the settings of the current game, read everywhere as B::GameSettings() and so on.
//
// Contract:
// - The first read loads the current context's content folder (AssetDatabase::ContentDir) into
//   its asset database; every fault and warning found goes to the log. Later reads use what was
//   loaded: the settings are shared read-only for the rest of the run.
// - The root is the asset named "Settings". When it is missing, B::Settings() answers none (and
//   so do the sub-asset accessors); the error naming it is logged once, and the next read tries
//   loading again.

#include "settings/Settings.h"

namespace GameBalance {

// The sub-asset types are declared by Settings.h.
struct B {
  static GameBalance::Settings* Settings();
  static GameBalance::GameSettings* GameSettings();
  static GameBalance::GraphicsSettings* GraphicsSettings();
  static GameBalance::LayerSettings* LayerSettings();
  static GameBalance::SoundSettings* SoundSettings();
  static GameBalance::ResourcesSettings* ResourcesSettings();
  static GameBalance::MultiplayerSettings* MultiplayerSettings();
  static constexpr float SpeedInHourMultiplier() { return 3.6f; }
};

}  // namespace GameBalance
