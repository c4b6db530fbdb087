#pragma once
// PlayerItemInRoomUI: one player's row on the room screen: nickname, car, ready marks, ping and
// (when the scene gives the row a SelectedTrackHolder) the player's track vote, plus a kick
// button for the master client of a normal room. The local player's row publishes the local
// ping to the room every MultiplayerSettings.PingUpdateSettings seconds while it is active.
//
// Contract:
// - UpdateProperties(player, kickAction) shows the player as it is now. The caller makes sure
//   the player has "cn" and "ir". With a kick action the button shows, is interactable exactly
//   when the player is not the room's master client, and its only listener runs the action;
//   without one it is hidden.
// - The track display hides for an empty or absent "tn", and for a name that is among no
//   multiplayer track (logged once per name): peer text never picks what is shown.
// - The ping indicator hides while the player has no "pt" (the text keeps what it showed).
// - Nickname and car are shown as plain text, never markup (engine::Text draws no markup).

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/Room.h"

#include <functional>
#include <optional>
#include <string>

namespace lobby {

class PlayerItemInRoomUI : public engine::Component {
 public:
  engine::Ref<engine::Text> PlayerNickNameText;
  engine::Ref<engine::Text> PlayerCarText;
  engine::Ref<engine::Button> KickButton;
  engine::Ref<engine::GameObject> ReadyObject;
  engine::Ref<engine::GameObject> NotReadyObject;
  engine::Ref<engine::Image> PingIndicatorImage;
  engine::Ref<engine::Text> PingText;
  engine::Ref<engine::GameObject> SelectedTrackHolder;
  engine::Ref<engine::Image> TrackIconImage;
  engine::Ref<engine::Image> RegimeIconImage;
  engine::Ref<engine::Text> TrackNameText;
  float Timer = 0;
  // The player this row shows (its actor number; the player itself is read from the room).
  int TargetPlayer = 0;
  std::string trackName;

  void UpdateProperties(const net::Player& targetPlayer, std::function<void()> kickAction);
  void UpdatePing();

  void Update() override;
};

}  // namespace lobby
