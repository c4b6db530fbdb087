#pragma once
// RoomListUI: the lobby panel shown while the player is in no room: the server region choice
// with the current ping, the open normal rooms of the lobby (one RoomItemUI row each; pressing
// a row joins its room), and the buttons that create a normal room and join a random one.
//
// Contract:
// - Before the first frame the buttons are wired, the template row hidden, the create button
//   made non-interactable and the loading indicator hidden. When enabled the ping timer is
//   reset, the drop-down takes the focus and the server list is rebuilt.
// - Every frame: both buttons are interactable and the loading indicator hidden exactly while
//   the client is connected, ready and in the lobby; then the automatic entry learns the
//   connected region's caption and the ping is refreshed every PingUpdateSettings seconds.
// - The user's choice of a region (only the user's: selections made while rebuilding do
//   nothing) stores its token as the server token and reconnects.
// - UpdateRoomList applies the lobby's list of changed rooms: random rooms are never listed;
//   a room shows only when it has players, is open and has both "rc" and "tn" naming a
//   multiplayer track; rows stay in the order their rooms first came; a row whose room left
//   the list is hidden and keeps its room.
// - CreateRoom names the room after RoomNameField's text (blanks at the ends dropped) when it
//   holds one, else with a new GUID name.

#include "lobby/RoomItemUI.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/net/RoomOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace lobby {

class RoomListUI : public engine::Component {
 public:
  engine::Ref<RoomItemUI> RoomItemUIRef;
  engine::Ref<engine::Button> ConnectToRandomRoomButton;
  engine::Ref<engine::Button> CreateRoomButton;
  engine::Ref<engine::Dropdown> ServerList;
  engine::Ref<engine::GameObject> loding;
  engine::Ref<engine::Text> PingText;
  engine::Ref<engine::Image> PingIndicatorImage;
  // The name a room made with the create button takes; empty (or no field): a new GUID name.
  engine::Ref<engine::InputField> RoomNameField;
  std::string AutoText = "(Auto) ";
  bool Connected = false;
  std::vector<engine::Ref<RoomItemUI>> RoomItems;
  std::vector<std::string> Tokens;
  float Timer = 0;

  void ConnectToRandomRoom();
  void CreateRoom();
  void CreateRandomRoom();
  void UpdateRoomList(const std::vector<net::RoomInfo>& rooms);
  void UpdateServerList(const std::string& autoRegion);
  void UpdatePing();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  void OnServerChosen(int index);
  std::optional<std::string> TypedRoomName() const;
  void JoinRoom(const std::string& name);
};

}  // namespace lobby
