#pragma once
// What the relay keeps per room: options, properties, players by actor number, and the caches
// that late joiners receive (objects created for all, cached events).

#include "platform/net/Protocol.h"
#include "platform/net/PropertyTable.h"
#include "platform/net/Transport.h"
#include "platform/net/View.h"

#include <map>
#include <string>
#include <vector>

namespace relay::detail {

struct RoomPlayer {
  net::PeerId peer = 0;
  std::string nickName;
  net::PropertyTable properties;
};

struct CachedEvent {
  std::uint8_t code = 0;
  std::vector<net::Value> content;
  int sender = 0;
  net::EventCaching caching = net::EventCaching::DoNotCache;
};

struct RelayRoom {
  std::string name;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  net::PropertyTable properties;
  std::vector<std::string> lobbyKeys;
  int master = 0;
  int nextActor = 1;
  std::map<int, RoomPlayer> players;             // ascending actor numbers
  std::vector<net::InstantiateData> objects;     // in creation order
  std::vector<CachedEvent> events;               // in sending order

  bool Listed() const { return isOpen && isVisible && !players.empty(); }
  bool Full() const { return static_cast<int>(players.size()) >= maxPlayers; }
  const net::InstantiateData* FindObject(std::int32_t viewId) const {
    for (const auto& o : objects)
      if (o.viewId == viewId) return &o;
    return nullptr;
  }
};

}  // namespace relay::detail
