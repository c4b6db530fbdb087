/*
 * Maps the service's numeric codes to what a client can show or report: a refused operation's code
 * to a fixed English text, and a server's disconnect reason to the cause raised on the client.
 * Both switches leave out a default branch and fall through to a return, because a code cast from
 * a wire number may match no enumerator.
 */
#include "platform/net/Errors.h"

namespace net {

std::string_view ErrorText(ErrorCode code) {
  switch (code) {
    case ErrorCode::Ok: return "Ok";
    case ErrorCode::NotReady: return "The client is not connected and ready";
    case ErrorCode::NotAllowed: return "Operation not allowed in the current state";
    case ErrorCode::ServiceUnavailable: return "The room directory cannot be reached; try again";
    case ErrorCode::NotMaster: return "Only the master client may do this";
    case ErrorCode::NotOwner: return "Only the owner of the object may do this";
    case ErrorCode::InvalidArguments: return "Invalid arguments";
    case ErrorCode::LimitReached: return "A limit of the server is reached";
    case ErrorCode::RoomNotFound: return "Game does not exist";
    case ErrorCode::NoMatchFound: return "No match found";
    case ErrorCode::RoomClosed: return "Game closed";
    case ErrorCode::RoomFull: return "Game full";
    case ErrorCode::RoomExists: return "A game with this name exists already";
  }
  // Reached for a number such as 5: the OpFailed decoder casts any 16-bit value to ErrorCode
  // without comparing it with the list.
  return "Unknown error";
}

DisconnectCause CauseOf(DisconnectReason reason) {
  switch (reason) {
    // A closing without a stated reason counts as the server's decision, as does an unknown reason
    // below.
    case DisconnectReason::None: return DisconnectCause::DisconnectByServerLogic;
    case DisconnectReason::ClientLogic: return DisconnectCause::DisconnectByClientLogic;
    case DisconnectReason::ServerLogic: return DisconnectCause::DisconnectByServerLogic;
    case DisconnectReason::ServerShutdown: return DisconnectCause::ServerShutdown;
    case DisconnectReason::MaxCcuReached: return DisconnectCause::MaxCcuReached;
    case DisconnectReason::ProtocolViolation: return DisconnectCause::ProtocolViolation;
  }
  return DisconnectCause::DisconnectByServerLogic;
}

}  // namespace net
