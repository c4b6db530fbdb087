#pragma once
// The compact body of one state-stream message: which view, when (server time, low 16 bits),
// and the stream's items, quantised as Stream.h describes.
//
// Layout: view id (unsigned varint), stamp (2 bytes, little endian), one 4-bit type code per
// item followed by an end code (two codes per byte, low nibble first), then the item bodies.
// A car's seven values (position, rotation, velocity, three floats, a bool) take 36 bytes, 40
// with the message's msgpack frame [op, bin]. The receiver widens the stamp against its own
// server time (WidenStamp16), which is exact while the message is less than 32 s old.

#include "platform/net/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace net {

struct StateMessage {
  std::int32_t viewId = 0;
  std::uint16_t stamp = 0;
  std::vector<Value> items;
};

// At most this many items per message; more are not sent.
constexpr std::size_t kMaxStateItems = 32;

std::vector<std::uint8_t> EncodeState(const StateMessage& message);
// nullopt when the body is malformed (truncated, unknown code, trailing bytes, too many items).
std::optional<StateMessage> DecodeState(std::span<const std::uint8_t> body);
// Checks a body without keeping its items; its view id, or nullopt when it is malformed.
std::optional<std::int32_t> ValidateState(std::span<const std::uint8_t> body);
// The view id a body starts with, reading nothing else; nullopt when it cannot be one.
std::optional<std::int32_t> PeekStateView(std::span<const std::uint8_t> body);

}  // namespace net
