#pragma once
// Codes the service answers failed operations with, and the causes of a lost connection.

#include "platform/net/DisconnectCause.h"

#include <cstdint>
#include <string_view>

namespace net {

// Error codes of refused operations. Values are part of the wire protocol.
enum class ErrorCode : std::int16_t {
  Ok = 0,
  NotReady = -3,             // the client is not connected and ready for this operation
  NotAllowed = -2,           // the operation is not allowed in the client's current state
  ServiceUnavailable = -1,   // the relay cannot reach its room directory (several relays share one)
  NotMaster = 32751,         // only the master client may do this
  NotOwner = 32752,          // only the owner of the view may do this
  InvalidArguments = 32753,  // the operation's arguments break a bound of the service
  LimitReached = 32754,      // a count bound of the service (rooms, views, cached events) is reached
  RoomNotFound = 32758,      // no room has that name
  NoMatchFound = 32760,      // no open, visible room matches the random-join filter
  RoomClosed = 32764,        // the room is closed to new players
  RoomFull = 32765,          // the room holds its maximum number of players
  RoomExists = 32766,        // a room of that name exists already
};

std::string_view ErrorText(ErrorCode code);

// Why a connection ended, as the peers tell each other (the transport's disconnect reason).
// Values are part of the wire protocol.
enum class DisconnectReason : std::uint32_t {
  None = 0,
  ClientLogic = 1,       // the client called Disconnect
  ServerLogic = 4,       // the server closed the connection (closed by the master client)
  ServerShutdown = 5,    // the server is shutting down
  MaxCcuReached = 6,     // the server holds its maximum number of clients
  ProtocolViolation = 8, // the server dropped the client for a malformed or out-of-place message or a flood
};

// The cause a client reports for a reason its server gave.
DisconnectCause CauseOf(DisconnectReason reason);

}  // namespace net
