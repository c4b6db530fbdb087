#pragma once
// Checks the relay makes on decoded values before it keeps or relays them: text is valid UTF-8
// (names, keys, string values), vectors and quaternions hold finite numbers, and a quaternion
// is not zero (it names no rotation). Other players' clients would otherwise store, show or
// apply what they cannot use.

#include "platform/net/PropertyTable.h"
#include "platform/net/Value.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace relay::detail {

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
inline bool ValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2, code = c & 0x1Fu, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, code = c & 0x0Fu, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, code = c & 0x07u, least = 0x10000;
    } else {
      return false;
    }
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (s[i + k] & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

inline bool Finite(const net::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline bool UsableRotation(const net::Quaternion& q) {
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
  return q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 0.0f;
}

inline bool SaneValue(const net::Value& value) {
  if (const auto* s = value.As<std::string>()) return ValidUtf8(*s);
  if (const auto* v = value.As<net::Vector3>()) return Finite(*v);
  if (const auto* q = value.As<net::Quaternion>()) return UsableRotation(*q);
  return true;
}

inline bool SaneValues(const std::vector<net::Value>& values) {
  for (const auto& v : values)
    if (!SaneValue(v)) return false;
  return true;
}

inline bool SaneTable(const net::PropertyTable& table) {
  for (const auto& [key, value] : table)
    if (!ValidUtf8(key) || !SaneValue(value)) return false;
  return true;
}

inline bool SaneStrings(const std::vector<std::string>& strings) {
  for (const auto& s : strings)
    if (!ValidUtf8(s)) return false;
  return true;
}

}  // namespace relay::detail
