#pragma once
// Bounds the client applies to what its server sends.

#include "platform/net/Wire.h"

namespace net::detail {

// What the client accepts from a server: roomier than the server's bounds for clients, since
// one message may hold a whole room.
inline WireLimits ServerMessageLimits() {
  WireLimits limits;
  limits.maxTableEntries = 256;
  limits.maxArray = 8192;
  limits.maxDepth = 6;
  return limits;
}

}  // namespace net::detail
