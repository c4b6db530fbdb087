/*
 * Steps the wait before an online race from waiting for players, through an extra delay, to done.
 * Update moves at most one phase per call, and only Reset leaves the done phase. MarkLoaded sets
 * on the local player the flag that EveryPlayerLoaded looks for on each player of the room.
 */
#include "race/online/OnlineLoadingWait.h"

#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/NetworkService.h"
#include "settings/B.h"
#include "settings/C.h"
#include "settings/MultiplayerSettings.h"

namespace race {
namespace {

// The settings' default when no settings are loaded.
constexpr float kDefaultWaitOtherPlayersTime = 3.0f;

float WaitOtherPlayersTime() {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  return settings ? settings->WaitOtherPlayersTime() : kDefaultWaitOtherPlayersTime;
}

}  // namespace

bool OnlineLoadingWait::EveryPlayerLoaded(const net::Room& room) {
  // A room with no players listed counts as loaded.
  for (const auto& [actor, player] : room.players) {
    const bool* loaded = player.customProperties.Get<bool>(GameBalance::C::IsLoaded);
    if (!loaded || !*loaded) return false;
  }
  return true;
}

bool OnlineLoadingWait::MarkLoaded(net::Client& client) {
  return client.SetPlayerProperties({{GameBalance::C::IsLoaded, true}, {GameBalance::C::IsReady, false}});
}

void OnlineLoadingWait::Reset() {
  m_Phase = Phase::WaitingForPlayers;
  m_ExtraLeft = 0.0f;
}

bool OnlineLoadingWait::Update(float unscaledDeltaSeconds) {
  return Update(net::NetworkService::Current(), unscaledDeltaSeconds);
}

bool OnlineLoadingWait::Update(const net::Client& client, float unscaledDeltaSeconds) {
  switch (m_Phase) {
    case Phase::WaitingForPlayers: {
      const net::Room* room = client.CurrentRoom();
      if (!room) {
        engine::Log::Warning("Online loading: not in a room, so no players to wait for");
        m_Phase = Phase::Done;
        return true;
      }
      if (!EveryPlayerLoaded(*room)) return false;
      m_ExtraLeft = WaitOtherPlayersTime();
      m_Phase = Phase::ExtraWait;
      // The extra time counts from the next frame on, so the frame that saw everyone loaded
      // does not eat into it.
      return false;
    }
    case Phase::ExtraWait:
      // The players are not checked again here, so one who joins late does not restart the wait.
      // With 3 s left and frames of 0.5 s, the sixth call ends it, since exactly 0 counts as over.
      m_ExtraLeft -= unscaledDeltaSeconds;
      if (m_ExtraLeft > 0.0f) return false;
      m_Phase = Phase::Done;
      return true;
    case Phase::Done:
      return true;
  }
  return true;
}

}  // namespace race
