/*
 * Maps a disconnect cause to its enumerator's name, returned as a view of a string literal and so
 * valid for the whole run.
 */
#include "platform/net/DisconnectCause.h"

namespace net {

std::string_view DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
    case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
    case DisconnectCause::ClientTimeout: return "ClientTimeout";
    case DisconnectCause::DisconnectByServerLogic: return "DisconnectByServerLogic";
    case DisconnectCause::ServerShutdown: return "ServerShutdown";
    case DisconnectCause::MaxCcuReached: return "MaxCcuReached";
    case DisconnectCause::InvalidRegion: return "InvalidRegion";
    case DisconnectCause::ProtocolViolation: return "ProtocolViolation";
  }
  // Reached by a value outside the enumeration, such as 9 cast to DisconnectCause, or by an
  // enumerator without a case above.
  return "Unknown";
}

}  // namespace net
