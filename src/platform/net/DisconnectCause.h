#pragma once
// Why a connection to the networking service ended, as the client reports it to the game (the
// multiplayer settings turn it into a text for the player). Values are the client's own; the
// relay tells its peers a DisconnectReason (Errors.h), which CauseOf maps onto these.

#include <cstdint>
#include <string_view>

namespace net {

enum class DisconnectCause : std::uint8_t {
  None = 0,
  DisconnectByClientLogic = 1,  // this client called Disconnect
  ExceptionOnConnect = 2,       // no server answered at the address
  ClientTimeout = 3,            // the server stopped answering
  DisconnectByServerLogic = 4,  // the server closed the connection
  ServerShutdown = 5,           // the server is shutting down
  MaxCcuReached = 6,            // the server holds its maximum number of clients
  InvalidRegion = 7,            // the region token names no region of the settings
  ProtocolViolation = 8,        // the server dropped this client for a malformed message
};

// The enumerator's name ("ClientTimeout").
std::string_view DisconnectCauseName(DisconnectCause cause);

}  // namespace net

// The game layer names the cause unqualified.
using DisconnectCause = net::DisconnectCause;
