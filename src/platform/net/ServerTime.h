#pragma once
// Server time stamps and their wrap-safe arithmetic.
//
// The server's clock is 64-bit milliseconds and never wraps in practice. Stamps that must stay
// small carry only its low bits: 32, which wrap every 49.7 days, or 16 in the state stream; the
// helpers below compare and widen such stamps without ever producing a jump at the wrap.

#include <cstdint>

namespace net {

// a - b in milliseconds for two 32-bit stamps taken less than 24.8 days apart, correct across
// the wrap (0x00000002 - 0xFFFFFFFE is 4).
inline std::int32_t StampDifferenceMs(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a - b);
}

// The 64-bit time nearest to reference whose low 32 bits are stamp.
inline std::uint64_t WidenStamp(std::uint32_t stamp, std::uint64_t reference) {
  const std::int64_t diff = StampDifferenceMs(stamp, static_cast<std::uint32_t>(reference));
  const std::int64_t wide = static_cast<std::int64_t>(reference) + diff;
  return wide < 0 ? 0 : static_cast<std::uint64_t>(wide);
}

// The same for 16-bit stamps (the state stream's), exact while stamp and reference lie less than
// 32.7 s apart.
inline std::uint64_t WidenStamp16(std::uint16_t stamp, std::uint64_t reference) {
  const std::int64_t diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(stamp - static_cast<std::uint16_t>(reference)));
  const std::int64_t wide = static_cast<std::int64_t>(reference) + diff;
  return wide < 0 ? 0 : static_cast<std::uint64_t>(wide);
}

}  // namespace net
