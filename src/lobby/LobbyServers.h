#pragma once
// Where the lobby connects: the regions (token and relay address) and the connection's timing,
// kept in the current game context. By default the regions are the servers of
// MultiplayerSettings that name an address; a command or a test puts others in their place (a
// relay given on the command line, a relay on an in-memory network). LobbyManager takes these
// settings, sets their fixed region to the stored server token and connects with them.

#include "platform/net/ConnectionSettings.h"

namespace lobby {

class LobbyServers {
 public:
  // The settings in force: the ones given with Use, else those made from MultiplayerSettings.
  static net::ConnectionSettings Settings();
  static void Use(net::ConnectionSettings settings);
  // Back to the servers of the settings.
  static void Reset();
};

}  // namespace lobby
