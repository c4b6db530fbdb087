/*
 * Holds the game-wide choices as one asset: detail::AssetParsers, a friend, fills the private
 * fields and the getters read them. The regime getters hand out plain pointers from the stored
 * references, while Tracks() gives the live list, so a caller's edits to it change the asset.
 */
#pragma once
// The game's scenes, regimes, tracks and bot names.

#include "settings/Asset.h"

#include <string>
#include <vector>

namespace GameBalance {

class RegimeSettings;
class DriftRegimeSettings;
class TrackPreset;

class GameSettings : public Asset {
 public:
  const std::string& MainMenuSceneName() const { return m_MainMenuSceneName; }
  // The return types are written with GameBalance:: because DriftRegimeSettings() below has its
  // class's name and hides it inside this class.
  GameBalance::RegimeSettings* DefaultRegimeSettings() const { return m_DefaultRegimeSettings.get(); }
  GameBalance::RegimeSettings* RaceRegimeSettings() const { return m_RaceRegimeSettings.get(); }
  GameBalance::DriftRegimeSettings* DriftRegimeSettings() const { return m_DriftRegimeSettings.get(); }
  // Every track in display order; cleans references to deleted tracks in place first.
  std::vector<AssetRef<TrackPreset>>& Tracks() { return CleanList(m_Tracks); }
  void AddAvailableTrack(const AssetRef<TrackPreset>& track) {
    // The new entry goes to the end, so it comes last in display order.
    m_Tracks.push_back(track);
    CleanList(m_Tracks);
  }
  const std::vector<std::string>& BotNames() const { return m_BotNames; }

 private:
  friend struct detail::AssetParsers;

  std::string m_MainMenuSceneName = "MainMenuScene";
  AssetRef<GameBalance::RegimeSettings> m_DefaultRegimeSettings;
  AssetRef<GameBalance::RegimeSettings> m_RaceRegimeSettings;
  AssetRef<GameBalance::DriftRegimeSettings> m_DriftRegimeSettings;
  std::vector<AssetRef<TrackPreset>> m_Tracks;
  std::vector<std::string> m_BotNames{"Mason(b)", "Emma(b)",    "Sofia(b)",   "William(b)",
                                      "Natalie(b)", "Michael(b)", "Emily(b)", "Jacob(b)"};
};

}  // namespace GameBalance
