/*
 * Ties the settings together: one root asset holds a reference to each sub-asset, and its getters
 * turn those into plain pointers. Only forward declarations are needed here, so code that uses a
 * sub-asset must include that asset's own header as well.
 */
#pragma once
// The root settings asset ("Settings"): the six sub-assets everything else is reached from.

#include "settings/Asset.h"

namespace GameBalance {

class GameSettings;
class GraphicsSettings;
class LayerSettings;
class SoundSettings;
class ResourcesSettings;
class MultiplayerSettings;

class Settings : public Asset {
 public:
  static constexpr const char* kAssetName = "Settings";

  // Each getter has the name of the class it returns and hides that name inside Settings, hence
  // the GameBalance:: in the return types and in the fields below.
  GameBalance::GameSettings* GameSettings() const { return m_GameSettings.get(); }
  GameBalance::GraphicsSettings* GraphicsSettings() const { return m_GraphicsSettings.get(); }
  GameBalance::LayerSettings* LayerSettings() const { return m_LayerSettings.get(); }
  GameBalance::SoundSettings* SoundSettings() const { return m_SoundSettings.get(); }
  GameBalance::ResourcesSettings* ResourcesSettings() const { return m_ResourcesSettings.get(); }
  GameBalance::MultiplayerSettings* MultiplayerSettings() const { return m_MultiplayerSettings.get(); }

 private:
  friend struct detail::AssetParsers;

  AssetRef<GameBalance::GameSettings> m_GameSettings;
  AssetRef<GameBalance::GraphicsSettings> m_GraphicsSettings;
  AssetRef<GameBalance::LayerSettings> m_LayerSettings;
  AssetRef<GameBalance::SoundSettings> m_SoundSettings;
  AssetRef<GameBalance::ResourcesSettings> m_ResourcesSettings;
  AssetRef<GameBalance::MultiplayerSettings> m_MultiplayerSettings;
};

}  // namespace GameBalance
