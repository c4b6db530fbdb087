#pragma once
// The client's notifications. A target derives from Callbacks, overrides what it handles and
// registers with Client::AddCallbackTarget; every notification runs inside Client::Service(),
// on the thread that calls it (the game's main thread), in the order the server sent them.
//
// Data handed to a callback (players, tables, lists) is valid only during the call.
// A target may add or remove targets, including itself, during a callback: a removed target is
// not called again, an added one is first called for the next notification.

#include "platform/net/Errors.h"
#include "platform/net/Protocol.h"
#include "platform/net/PropertyTable.h"
#include "platform/net/Room.h"
#include "platform/net/RoomOptions.h"

#include <string>
#include <vector>

namespace net {

class Callbacks {
 public:
  virtual ~Callbacks() = default;

  // Connection.
  virtual void OnConnected() {}
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}

  // Lobby.
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}

  // Matchmaking.
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRandomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}

  // In a room.
  virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
  virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
  virtual void OnRoomPropertiesUpdate(const PropertyTable& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player& /*player*/, const PropertyTable& /*changed*/) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  virtual void OnEvent(const EventData& /*event*/) {}

  // An in-room operation the server refused (not master, not owner, limits).
  virtual void OnOperationFailed(Op /*op*/, ErrorCode /*code*/, const std::string& /*message*/) {}
};

}  // namespace net
