#pragma once
// A track the player can choose: its scene, regime, laps, computer cars and unlock rule.
// Between players a track is known by its asset name.

#include "platform/kit/data/LockedContent.h"
#include "settings/NamedRef.h"

#include <string>

namespace GameBalance {

class RegimeSettings;

class TrackPreset : public kit::LockedContent {
 public:
  // What a new track asset starts with; also what the race reads with no track being loaded.
  static constexpr int kDefaultLapsCount = 3;
  static constexpr int kDefaultAIsCount = 3;

  const std::string& TrackName() const { return m_TrackName; }
  const Sprite& TrackIcon() const { return m_TrackIcon; }
  const std::string& SceneName() const { return m_SceneName; }
  const TemplateRef& GameController() const { return m_GameController; }
  int LapsCount() const { return m_LapsCount; }
  int AIsCount() const { return m_AIsCount; }
  GameBalance::RegimeSettings* RegimeSettings() const { return m_RegimeSettings.get(); }
  float MoneyForFirstPlace() const { return m_MoneyForFirstPlace; }

 private:
  friend struct detail::AssetParsers;

  std::string m_TrackName;
  Sprite m_TrackIcon;
  std::string m_SceneName;
  TemplateRef m_GameController;
  int m_LapsCount = kDefaultLapsCount;
  int m_AIsCount = kDefaultAIsCount;
  AssetRef<GameBalance::RegimeSettings> m_RegimeSettings;
  float m_MoneyForFirstPlace = 0;
};

}  // namespace GameBalance
