#pragma once
// Everything for online rooms: regions, ping thresholds, tracks and cars offered online, room
// size, the end-of-race countdown and the smoothing of remote cars.

#include "platform/engine/Color.h"
#include "platform/engine/KeyCode.h"
#include "settings/Asset.h"
#include "platform/net/DisconnectCause.h"
#include "settings/NamedRef.h"
#include "settings/ServerName.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace GameBalance {

class CarPreset;
class TrackPreset;

class MultiplayerSettings : public Asset {
 public:
  MultiplayerSettings();

  const std::vector<ServerName>& Servers() const { return m_Servers; }
  float PingUpdateSettings() const { return m_PingUpdateSettings; }
  const Sprite& BadPingSprite() const { return m_BadPingSprite; }
  const Sprite& MediumPingSprite() const { return m_MediumPingSprite; }
  const Sprite& GoodPingSprite() const { return m_GoodPingSprite; }
  const Sprite& VeryGoodPingSprite() const { return m_VeryGoodPingSprite; }
  int MediumPing() const { return m_MediumPing; }
  int GoodPing() const { return m_GoodPing; }
  int VeryGoodPing() const { return m_VeryGoodPing; }
  // Both lists clean references to deleted assets in place, then return the same list.
  std::vector<AssetRef<TrackPreset>>& AvailableTracksForMultiplayer() { return CleanList(m_AvailableTracksForMultiplayer); }
  std::vector<AssetRef<CarPreset>>& AvailableCarsForMultiplayer() { return CleanList(m_AvailableCarsForMultiplayer); }
  void AddAvailableTrack(const AssetRef<TrackPreset>& track);
  void AddAvailableCar(const AssetRef<CarPreset>& car);
  std::uint8_t MaxPlayersInRoom() const { return m_MaxPlayersInRoom; }
  float WaitOtherPlayersTime() const { return m_WaitOtherPlayersTime; }
  int SecondsToEndGame() const { return m_SecondsToEndGame; }
  float SlowPosSyncLerp() const { return m_SlowPosSyncLerp; }
  float SlowRotSyncLerp() const { return m_SlowRotSyncLerp; }
  float FastPosSyncLerp() const { return m_FastPosSyncLerp; }
  float FastRotSyncLerp() const { return m_FastRotSyncLerp; }
  float DistanceFastSync() const { return m_DistanceFastSync; }
  float DistanceTeleport() const { return m_DistanceTeleport; }
  engine::KeyCode ShowNickNameCode() const { return m_ShowNickNameCode; }
  const TemplateRef& NickNameInWorld() const { return m_NickNameInWorld; }
  float NickNameY() const { return m_NickNameY; }
  const std::vector<engine::Color>& NickNameColors() const { return m_NickNameColors; }
  bool EnableAiForDebug() const { return m_EnableAiForDebug; }

  // Picks the text for a lost connection. For the client's own disconnect it runs onCloseAction
  // (when given) and answers none; otherwise the text of DisconnectCauseStrings, or the cause's
  // enumerator name when there is no entry. It shows nothing itself.
  std::optional<std::string> ShowDisconnectCause(DisconnectCause cause,
                                                 const std::function<void()>& onCloseAction = nullptr) const;

  std::map<DisconnectCause, std::string> DisconnectCauseStrings;

 private:
  friend struct detail::AssetParsers;

  std::vector<ServerName> m_Servers;
  float m_PingUpdateSettings = 1;
  Sprite m_BadPingSprite;
  Sprite m_MediumPingSprite;
  Sprite m_GoodPingSprite;
  Sprite m_VeryGoodPingSprite;
  int m_MediumPing = 150;
  int m_GoodPing = 100;
  int m_VeryGoodPing = 50;
  std::vector<AssetRef<TrackPreset>> m_AvailableTracksForMultiplayer;
  std::vector<AssetRef<CarPreset>> m_AvailableCarsForMultiplayer;
  std::uint8_t m_MaxPlayersInRoom = 4;
  float m_WaitOtherPlayersTime = 3;
  int m_SecondsToEndGame = 20;
  float m_SlowPosSyncLerp = 0.1f;
  float m_SlowRotSyncLerp = 0.1f;
  float m_FastPosSyncLerp = 0.3f;
  float m_FastRotSyncLerp = 0.3f;
  float m_DistanceFastSync = 2;
  float m_DistanceTeleport = 5;
  engine::KeyCode m_ShowNickNameCode = engine::KeyCode::Tab;
  TemplateRef m_NickNameInWorld;
  float m_NickNameY = 2.3f;
  std::vector<engine::Color> m_NickNameColors;
  bool m_EnableAiForDebug = false;
};

}  // namespace GameBalance
