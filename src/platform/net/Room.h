#pragma once
// The room this client is in and its players, as the client last heard from the server.
//
// The client changes these only when the server tells it: a property set by this client shows
// here once the server has passed it back, in the same order as every other player sees it.

#include "platform/net/PropertyTable.h"

#include <map>
#include <string>
#include <vector>

namespace net {

struct Player {
  int actorNumber = 0;
  std::string nickName;
  PropertyTable customProperties;
  bool isLocal = false;
  bool operator==(const Player&) const = default;
};

struct Room {
  std::string name;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  PropertyTable customProperties;
  std::vector<std::string> propertiesListedInLobby;
  int masterClientId = 0;
  std::map<int, Player> players;  // by actor number, ascending

  int PlayerCount() const { return static_cast<int>(players.size()); }
  const Player* GetPlayer(int actorNumber) const {
    auto it = players.find(actorNumber);
    return it == players.end() ? nullptr : &it->second;
  }
  const Player* MasterClient() const { return GetPlayer(masterClientId); }
  bool operator==(const Room&) const = default;
};

// An event as it arrives: its code, its content and who raised it.
struct EventData {
  std::uint8_t code = 0;
  std::vector<Value> content;
  int sender = 0;  // actor number; 0 when raised by the server
  bool operator==(const EventData&) const = default;
};

}  // namespace net
