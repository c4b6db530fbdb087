/*
 * Packs one key and value, or a list of pairs, into a property table and sends it through a client
 * under the player's actor number. The overloads without a client fetch the current one and
 * forward to those that take it.
 */
#include "lobby/CustomPropertyExtentions.h"

#include "platform/engine/Log.h"
#include "platform/net/NetworkService.h"

namespace lobby {

bool CustomPropertyExtentions::SetCustomProperties(const net::Player& player, std::string key, net::Value value) {
  return SetCustomProperties(net::NetworkService::Current(), player, std::move(key), std::move(value));
}

bool CustomPropertyExtentions::SetCustomProperties(const net::Player& player, std::initializer_list<PropertyPair> pairs) {
  return SetCustomProperties(net::NetworkService::Current(), player, pairs);
}

bool CustomPropertyExtentions::SetCustomProperties(net::Client& client, const net::Player& player, std::string key,
                                                   net::Value value) {
  net::PropertyTable table;
  table.Set(std::move(key), std::move(value));
  return client.SetPlayerProperties(player.actorNumber, table);
}

bool CustomPropertyExtentions::SetCustomProperties(net::Client& client, const net::Player& player,
                                                   std::initializer_list<PropertyPair> pairs) {
  net::PropertyTable table;
  for (const PropertyPair& pair : pairs) {
    // The client is called only after the whole loop, so a late repeat also sends nothing: keys A,
    // B, A log A and return false.
    if (table.Contains(pair.key)) {
      engine::Log::Error("Custom properties name \"{0}\" twice: nothing was set", pair.key);
      return false;
    }
    table.Set(pair.key, pair.value);
  }
  return client.SetPlayerProperties(player.actorNumber, table);
}

}  // namespace lobby
