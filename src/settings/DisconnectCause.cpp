/*
 * Maps each DisconnectCause to the spelling of its enumerator. The returned views point at string
 * literals, so they stay valid for the whole run and callers need not copy them.
 */
#include "settings/DisconnectCause.h"

std::string_view DisconnectCauseName(DisconnectCause cause) {
  // There is no default label, so a compiler that checks enum switches can warn when a new
  // enumerator has no case here.
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
    case DisconnectCause::Exception: return "Exception";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::ClientTimeout: return "ClientTimeout";
    case DisconnectCause::DisconnectByServerLogic: return "DisconnectByServerLogic";
    case DisconnectCause::DisconnectByServerReasonUnknown: return "DisconnectByServerReasonUnknown";
    case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
    case DisconnectCause::CustomAuthenticationFailed: return "CustomAuthenticationFailed";
    case DisconnectCause::AuthenticationTicketExpired: return "AuthenticationTicketExpired";
    case DisconnectCause::MaxCcuReached: return "MaxCcuReached";
    case DisconnectCause::InvalidRegion: return "InvalidRegion";
    case DisconnectCause::OperationNotAllowedInCurrentState: return "OperationNotAllowedInCurrentState";
    case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
  }
  // Reached when a number cast to the enum matches no enumerator, such as 99.
  return "Unknown";
}
