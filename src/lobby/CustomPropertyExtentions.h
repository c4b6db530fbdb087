#pragma once
// Setting a player's custom properties in one call, as the room protocol does it.
//
// Both operations build one table and set it unconditionally, merged into the player's
// existing properties: keys not named keep their values. Every player of the room, the setter
// included, is then told that this player's properties changed, with the changed keys.
// The list form takes typed key/value pairs (RoomProtocol's writers), so an odd count cannot be
// written; a list that names a key twice is refused with an error and sets nothing.
// A player can set only its own properties: setting another player's is refused the same way.

#include "lobby/RoomProtocol.h"
#include "platform/net/Client.h"

#include <initializer_list>
#include <string>

namespace lobby {

class CustomPropertyExtentions {
 public:
  // On the current game context's client.
  static bool SetCustomProperties(const net::Player& player, std::string key, net::Value value);
  static bool SetCustomProperties(const net::Player& player, std::initializer_list<PropertyPair> pairs);

  // On a given client.
  static bool SetCustomProperties(net::Client& client, const net::Player& player, std::string key, net::Value value);
  static bool SetCustomProperties(net::Client& client, const net::Player& player,
                                  std::initializer_list<PropertyPair> pairs);
};

}  // namespace lobby
