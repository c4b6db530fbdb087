#pragma once
// LobbyManager: the multiplayer lobby window. It connects to the networking service in the
// region the player chose, joins the default lobby, shows one of its three panels (the room
// list, the room screen of a normal room, the room screen of a random room), reports failed
// room operations and lost connections in a message box, and asks before the player leaves a
// room with the back control.
//
// Contract:
// - ConnectedAndReady (bound to a scene control) renames the player on the service when the
//   profile's nickname differs, connects (or joins the lobby when connected in no lobby and no
//   room), registers the window for the service's notifications (once: a second call does not
//   register twice) and updates the panels. A disabled window is unregistered.
// - UpdateHolders shows exactly one panel: the room list in no room, the random room screen in
//   a room with "rr", the normal room screen in any other room.
// - Back in a room asks LeaveRoomMessage with "Yes" (leave) and "Cancel"; with a message box
//   already open it does nothing; outside a room it closes the window.
// - Failed creates and joins log their error line and show the service's message with "OK"; a
//   random join refused with 32760 (the code compared as 16 bits) creates a random room
//   instead, silently.
// - A lost connection shows its cause (MultiplayerSettings.ShowDisconnectCause) in a box with
//   one button, except the disconnects this client asked for.
// - CheckCurrentConnection (the main menu's room check): in a room, opens this window and, on
//   the master client, makes the room open and visible again.

#include "lobby/InRoomUI.h"
#include "lobby/RoomListUI.h"
#include "platform/engine/Ref.h"
#include "platform/net/Callbacks.h"
#include "platform/net/Client.h"
#include "ui/WindowWithShowHideAnimators.h"

#include <memory>
#include <string>

namespace lobby {

class LobbyManager : public ui::WindowWithShowHideAnimators, public net::Callbacks {
 public:
  LobbyManager() = default;
  LobbyManager(const LobbyManager& other)
      : ui::WindowWithShowHideAnimators(other),
        net::Callbacks(),
        RoomListHolder(other.RoomListHolder),
        InRoomHolder(other.InRoomHolder),
        InRandomRoomHolder(other.InRandomRoomHolder),
        LeaveRoomMessage(other.LeaveRoomMessage) {}

  engine::Ref<RoomListUI> RoomListHolder;
  engine::Ref<InRoomUI> InRoomHolder;
  engine::Ref<InRoomUI> InRandomRoomHolder;
  std::string LeaveRoomMessage = "leave the room?";

  bool InRoom() const;

  static void ConnectToServer();
  void ConnectedAndReady();
  void Disconnect();
  void UpdateHolders();
  void CheckCurrentConnection();

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // net::Callbacks.
  void OnConnected() override;
  void OnConnectedToMaster() override;
  void OnJoinedLobby() override;
  void OnLeftLobby() override;
  void OnCreatedRoom() override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override;
  void OnCreateRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnJoinRandomFailed(net::ErrorCode code, const std::string& message) override;
  void OnDisconnected(net::DisconnectCause cause) override;

 private:
  void OnBackPressed();
  void Unregister();

  std::weak_ptr<net::Client> m_RegisteredWith;
};

}  // namespace lobby
