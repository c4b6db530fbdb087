#pragma once
// Runs a relay server on ENet until asked to stop: the loop behind `countersteer relay`.

#include "server/relay/RelayConfig.h"

#include <atomic>

namespace relay {

// Serves on config.port until stop becomes true, then tells every client and closes. Returns
// false (after logging why) when the port cannot be bound.
bool RunRelay(const RelayConfig& config, const std::atomic<bool>& stop);

}  // namespace relay
