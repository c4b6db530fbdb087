/*
 * Fills one player's row from the properties RoomProtocol reads and, on the local player's row,
 * publishes the ping as a player property. UpdateProperties has to run first: it records the actor
 * number in TargetPlayer, which Update and UpdatePing compare with the local player. Update draws
 * nothing itself, so a published ping shows on a row only through a later UpdateProperties call.
 */
#include "lobby/PlayerItemInRoomUI.h"

#include "lobby/CustomPropertyExtentions.h"
#include "lobby/PingIndicator.h"
#include "lobby/RoomProtocol.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkService.h"
#include "settings/B.h"
#include "settings/RegimeSettings.h"
#include "settings/TrackPreset.h"

#include <fmt/format.h>

namespace lobby {
namespace {

// Gives null both without settings and without a match, so callers treat the two alike. The
// returned pointer does not own the track.
GameBalance::TrackPreset* MultiplayerTrack(const std::string& assetName) {
  GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
  if (!settings) return nullptr;
  for (const auto& track : settings->AvailableTracksForMultiplayer())
    if (track && track->name() == assetName) return track.get();
  return nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void PlayerItemInRoomUI::UpdateProperties(const net::Player& targetPlayer, std::function<void()> kickAction) {
  TargetPlayer = targetPlayer.actorNumber;
  // An absent or non-bool value counts as not ready, so the two marks are always set to opposite
  // states.
  const bool ready = RoomProtocol::GetIsReady(targetPlayer).value_or(false);
  SetActive(ReadyObject, ready);
  SetActive(NotReadyObject, !ready);
  if (PlayerNickNameText) PlayerNickNameText->text = targetPlayer.nickName;
  if (PlayerCarText) PlayerCarText->text = RoomProtocol::GetCarName(targetPlayer).value_or("");

  if (KickButton) {
    if (kickAction) {
      const net::Room* room = net::NetworkService::Current().CurrentRoom();
      // Outside a room there is no master client to compare with and the button stays
      // interactable. With master client 1, the row of player 1 is disabled and that of player 3
      // enabled.
      KickButton->interactable = !room || room->masterClientId != targetPlayer.actorNumber;
      KickButton->gameObject().SetActive(true);
      KickButton->onClick.SetListener(std::move(kickAction));
    } else {
      KickButton->gameObject().SetActive(false);
    }
  }

  // Without a holder the vote is not read at all: trackName keeps its old value and no warning is
  // logged.
  if (SelectedTrackHolder) {
    trackName = RoomProtocol::GetTrackVote(targetPlayer).value_or("");
    GameBalance::TrackPreset* track = trackName.empty() ? nullptr : MultiplayerTrack(trackName);
    if (!trackName.empty() && !track)
      engine::Log::Warning("Player {0} voted for \"{1}\", which is no multiplayer track: not shown",
                           targetPlayer.actorNumber, trackName);
    SetActive(SelectedTrackHolder, track != nullptr);
    if (track) {
      // A track may have no regime: the icon name is then empty and the caption ends after the
      // colon and blank.
      GameBalance::RegimeSettings* regime = track->RegimeSettings();
      if (TrackIconImage) TrackIconImage->sprite = track->TrackIcon().name;
      if (RegimeIconImage) RegimeIconImage->sprite = regime ? regime->RegimeImage().name : std::string();
      if (TrackNameText)
        TrackNameText->text = fmt::format("{0}: {1}", track->TrackName(), regime ? regime->RegimeCaption() : std::string());
    }
  }

  const std::optional<std::int32_t> ping = RoomProtocol::GetPlayerPing(targetPlayer);
  if (!ping) {
    if (PingIndicatorImage) PingIndicatorImage->gameObject().SetActive(false);
    return;
  }
  if (PingIndicatorImage) PingIndicatorImage->gameObject().SetActive(true);
  if (PingText) PingText->text = std::to_string(*ping);
  if (GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings(); settings && PingIndicatorImage)
    PingIndicatorImage->sprite = PingIndicator::SpriteFor(*ping, *settings).name;
}

void PlayerItemInRoomUI::Update() {
  const net::Player* local = net::NetworkService::Current().LocalPlayer();
  if (!local || local->actorNumber != TargetPlayer) return;
  if (Timer <= 0) {
    UpdatePing();
    const GameBalance::MultiplayerSettings* settings = GameBalance::B::MultiplayerSettings();
    Timer = settings ? settings->PingUpdateSettings() : 1.0f;
  }
  // Counted down after the reset: with an interval of 2 and frames of 0.5 the timer goes 1.5, 1,
  // 0.5, 0, and the fifth frame publishes again.
  Timer -= engine::Time::deltaTime();
}

// Repeats the check made in Update because it is public: a direct call on another player's row
// must publish nothing.
void PlayerItemInRoomUI::UpdatePing() {
  net::Client& client = net::NetworkService::Current();
  const net::Player* local = client.LocalPlayer();
  if (!local || local->actorNumber != TargetPlayer) return;
  CustomPropertyExtentions::SetCustomProperties(client, *local, RoomProtocol::PlayerPing, client.Ping());
}

}  // namespace lobby
