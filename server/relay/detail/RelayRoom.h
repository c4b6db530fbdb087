#pragma once
// What the relay keeps per room: options, properties, players by actor number, and the caches
// that late joiners receive (objects created for all, cached events), and the state batch the
// room's members share while a batching window is open.

#include "platform/net/Messages.h"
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
  // Version 3 and later: the player takes the room's shared batch, its own states among the
  // bodies. Older peers get batches of their own, made without their states.
  bool sharesBatch = true;
};

struct CachedEvent {
  std::uint8_t code = 0;
  std::vector<net::Value> content;
  int sender = 0;
  net::EventCaching caching = net::EventCaching::DoNotCache;
  std::size_t bytes = 0;  // as sent to players
};

struct CachedObject {
  net::InstantiateData data;
  std::size_t bytes = 0;  // as sent to players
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
  std::vector<CachedObject> objects;             // in creation order
  std::vector<CachedEvent> events;               // in sending order
  std::size_t cacheBytes = 0;                    // of objects and events
  // Batching window: every state relayed in the room since the last flush, in arrival order,
  // sent as one message to each member that shares it; due when the first body came in plus
  // the window.
  net::msg::StateBatchBuilder batch;
  std::uint64_t batchDue = 0;
  int sharingPlayers = 0;  // players with sharesBatch

  bool Listed() const { return isOpen && isVisible && !players.empty(); }
  bool Full() const { return static_cast<int>(players.size()) >= maxPlayers; }
  const net::InstantiateData* FindObject(std::int32_t viewId) const {
    for (const auto& o : objects)
      if (o.data.viewId == viewId) return &o.data;
    return nullptr;
  }

  // The actor number for a player who enters. Numbers count up from 1 and, after
  // net::kMaxActorNumber, start again from 1, skipping those in use: churn never exhausts a
  // room, and a number comes back only once every other free number has been handed out since
  // it was last used. 0 when every number is in use (a room holds far fewer players).
  int TakeActor() {
    for (int tries = 0; tries < net::kMaxActorNumber; ++tries) {
      const int actor = nextActor;
      nextActor = nextActor % net::kMaxActorNumber + 1;
      if (!players.contains(actor)) return actor;
    }
    return 0;
  }

  // Takes out the objects and events that match; keeps cacheBytes.
  template <class ObjectPred, class EventPred>
  void EraseCached(ObjectPred object, EventPred event) {
    std::erase_if(objects, [&](const CachedObject& o) {
      if (!object(o.data)) return false;
      cacheBytes -= o.bytes;
      return true;
    });
    std::erase_if(events, [&](const CachedEvent& e) {
      if (!event(e)) return false;
      cacheBytes -= e.bytes;
      return true;
    });
  }
};

}  // namespace relay::detail
