#pragma once
// The lobby window built by code: the LobbyManager window with its three panels (room list,
// normal room screen, random room screen), their template rows, and the nickname dialog. The
// scene that holds the menus builds them into its canvas and wires the car and track windows.
//
// Contract:
// - BuildLobbyWindow makes the window under parent, inactive (the window system opens it); its
//   EnabledAction runs ConnectedAndReady, so opening the window connects and shows the panel
//   that fits. Every reference of the components is set.
// - BuildNickNameDialog makes the nickname dialog (ChangeNickName) under parent, its panel
//   shown until a nickname is stored (first launch).

#include <string>

namespace engine {
class Transform;
}

namespace lobby {

class LobbyManager;
class RoomListUI;
class InRoomUI;
class ChangeNickName;

struct LobbyWindow {
  LobbyManager* manager = nullptr;
  RoomListUI* roomList = nullptr;
  InRoomUI* inRoom = nullptr;
  InRoomUI* inRandomRoom = nullptr;
};

LobbyWindow BuildLobbyWindow(engine::Transform& parent);
ChangeNickName& BuildNickNameDialog(engine::Transform& parent);

}  // namespace lobby
