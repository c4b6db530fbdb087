#pragma once
// CheckRoomInMainMenu: the main menu's room check. Before its first frame it asks the lobby
// window whether the player is still in a room (back from a race); if so the lobby window opens
// with the room screen and the master client opens the room to new players again.

#include "lobby/LobbyManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace lobby {

class CheckRoomInMainMenu : public engine::Component {
 public:
  engine::Ref<lobby::LobbyManager> LobbyManager;

  void Start() override {
    if (LobbyManager) LobbyManager->CheckCurrentConnection();
  }
};

}  // namespace lobby
