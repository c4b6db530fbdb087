#pragma once
// Why a connection to the networking service ended. The networking client reports these; the
// multiplayer settings turn them into texts for the player.

#include <string_view>

enum class DisconnectCause {
  None,
  ExceptionOnConnect,
  Exception,
  ServerTimeout,
  ClientTimeout,
  DisconnectByServerLogic,
  DisconnectByServerReasonUnknown,
  InvalidAuthentication,
  CustomAuthenticationFailed,
  AuthenticationTicketExpired,
  MaxCcuReached,
  InvalidRegion,
  OperationNotAllowedInCurrentState,
  DisconnectByClientLogic,
};

// The enumerator's name, as written above.
std::string_view DisconnectCauseName(DisconnectCause cause);
