#pragma once
// How a room is created: name, visibility, openness, capacity, its first custom properties and
// which of them players in the lobby see.

#include "platform/net/PropertyTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct RoomOptions {
  bool isVisible = true;           // listed in the lobby and found by random joins
  bool isOpen = true;              // accepts new players
  std::uint8_t maxPlayers = 0;     // 0: the server's own maximum
  PropertyTable customProperties;  // set by the creator at creation
  std::vector<std::string> customRoomPropertiesForLobby;  // keys the lobby lists
  bool operator==(const RoomOptions&) const = default;
};

// A room as the lobby's list shows it. A room that left the list (closed, hidden, emptied or
// removed) arrives once more with removedFromList set and a player count of 0.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool removedFromList = false;
  PropertyTable customProperties;  // only the lobby-listed ones
  bool operator==(const RoomInfo&) const = default;
};

}  // namespace net
