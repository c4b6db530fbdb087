#pragma once
// Runs one fuzz input against a relay and checks what the relay sends (see FuzzInput.h for the
// input). Shared by the libFuzzer target and the coverage runner.
//
// Client 0..7 of the input are hostile peers 2..9. Peer 1 is a well-behaved client that the
// harness drives itself: it creates room "r" (so it is the room's master for good), owns view 65
// and otherwise stays quiet until the input ends, when it must still be served.
//
// Invariants checked on every message the relay sends, each a trap when broken:
// - it goes to a connected peer and decodes with the client's own decoders and bounds;
// - room messages reach only peers in a room, and name only actors of that room's roster as
//   the receiver was told it (Joined, PlayerJoined, PlayerLeft);
// - a relayed state body is one that a member of the receiver's room sent for a view it owns,
//   never echoed to its owner;
// - the well-behaved client is never dropped, and at the end it still gets a Pong for its ping
//   and its own property change back.

#include <cstddef>
#include <cstdint>

namespace fuzzharness {

// What a run saw of the relay.
struct Summary {
  std::size_t messages = 0;     // messages the relay sent, all checked
  std::size_t stateBodies = 0;  // state bodies among them (alone or in batches)
  std::size_t drops = 0;        // connections the relay closed
};

// Runs the input; returns when every invariant held, aborts with a message when one broke.
Summary Run(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzharness
