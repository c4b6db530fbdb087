/*
 * Packs a view's state into a few bytes and reads it back. A body is the view id as a varint, a
 * 16-bit stamp, a list of 4-bit type codes closed by kEnd, then the items' payloads in the same
 * order. EncodeState picks the codes with CodeOf and writes through Writer; DecodeState and
 * ValidateState share Walk, which reads through Reader and refuses a body that is cut short, has
 * bytes left over or holds an unknown code. Floats, vectors and quaternions may lose precision on
 * the way.
 */
#include "platform/net/StateCodec.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace net {
namespace {

// Codes are written two to a byte, so none may exceed 15.
enum Code : std::uint8_t {
  kEnd = 0,
  kVector24 = 1,
  kVector32 = 2,
  kQuaternion32 = 3,
  kHalf = 4,
  kFloat32 = 5,
  kInt = 6,
  kFalse = 7,
  kTrue = 8,
  kString = 9,
  kNil = 10,
};

constexpr float kFixedScale = 1024.0f;        // 24-bit fixed point: 1/1024 steps
constexpr float kFixedRange = 8191.0f;        // +-2^23 / 1024, less a margin
constexpr float kHalfRange = 64.0f;
constexpr float kQuatRange = 0.70710678f;     // the smallest three lie within +-1/sqrt(2)
constexpr std::uint32_t kQuatMax = 1023;

class Writer {
 public:
  std::vector<std::uint8_t> bytes;
  void Byte(std::uint8_t b) { bytes.push_back(b); }
  // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02.
  void Varint(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
  }
  void Le(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Float(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    Le(u, 4);
  }
};

// Reading past the end yields zeros and clears ok, which nothing sets again, so callers can read
// several fields and check once.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool ok = true;
  std::uint8_t Byte() {
    if (at >= bytes.size()) {
      ok = false;
      return 0;
    }
    return bytes[at++];
  }
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  std::uint64_t Le(int count) {
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return v;
  }
  float Float() {
    const auto u = static_cast<std::uint32_t>(Le(4));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
};

bool FitsFixed(const Vector3& v) {
  return std::abs(v.x) <= kFixedRange && std::abs(v.y) <= kFixedRange && std::abs(v.z) <= kFixedRange;
}

// NaN fails the range tests and so goes out in full floats. The last return takes whatever is left
// for a quaternion; a type added to ValueData needs its own test above it, or std::get in PutItem
// throws.
Code CodeOf(const Value& value) {
  const ValueData& d = value.Data();
  if (std::holds_alternative<std::monostate>(d)) return kNil;
  if (const bool* b = std::get_if<bool>(&d)) return *b ? kTrue : kFalse;
  if (std::holds_alternative<std::int32_t>(d)) return kInt;
  if (const float* f = std::get_if<float>(&d)) return std::abs(*f) <= kHalfRange ? kHalf : kFloat32;
  if (std::holds_alternative<std::string>(d)) return kString;
  if (const Vector3* v = std::get_if<Vector3>(&d)) return FitsFixed(*v) ? kVector24 : kVector32;
  return kQuaternion32;
}

// 1.5 becomes 1536, bytes 00 06 00; -1.5 becomes -1536, whose low 24 bits give 00 FA FF. The value
// must have passed FitsFixed, or it wraps in 24 bits.
void PutFixed(Writer& w, float f) {
  const auto q = static_cast<std::int32_t>(std::lround(f * kFixedScale));
  w.Le(static_cast<std::uint32_t>(q) & 0xFFFFFF, 3);
}

float GetFixed(Reader& r) {
  auto u = static_cast<std::uint32_t>(r.Le(3));
  if (u & 0x800000) u |= 0xFF000000u;  // sign-extend 24 bits
  return static_cast<float>(static_cast<std::int32_t>(u)) / kFixedScale;
}

// Smallest three: 2 bits name the largest component (dropped, rebuilt from the unit length),
// 10 bits each hold the others.
void PutQuaternion(Writer& w, Quaternion q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  float c[4] = {q.x, q.y, q.z, q.w};
  if (len > 0.0f && std::isfinite(len)) {
    for (float& x : c) x /= len;
  } else {
    c[0] = c[1] = c[2] = 0.0f;
    c[3] = 1.0f;
  }
  int largest = 0;
  for (int i = 1; i < 4; ++i)
    if (std::abs(c[i]) > std::abs(c[largest])) largest = i;
  // The dropped component's sign is not sent: GetQuaternion takes the positive root, so the other
  // three are negated when it is negative.
  const float sign = c[largest] < 0.0f ? -1.0f : 1.0f;  // q and -q are the same rotation
  std::uint32_t packed = static_cast<std::uint32_t>(largest);
  int shift = 2;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const float x = std::clamp(c[i] * sign, -kQuatRange, kQuatRange);
    // A component of 0 maps to 511.5, rounds to 512 and decodes to about 0.0007 rather than
    // exactly 0.
    const auto q10 = static_cast<std::uint32_t>(std::lround((x + kQuatRange) / (2 * kQuatRange) * kQuatMax));
    packed |= q10 << shift;
    shift += 10;
  }
  w.Le(packed, 4);
}

Quaternion GetQuaternion(Reader& r) {
  const auto packed = static_cast<std::uint32_t>(r.Le(4));
  const int largest = static_cast<int>(packed & 3);
  float c[4];
  float sum = 0.0f;
  int shift = 2;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const std::uint32_t q10 = (packed >> shift) & kQuatMax;
    c[i] = static_cast<float>(q10) / kQuatMax * (2 * kQuatRange) - kQuatRange;
    sum += c[i] * c[i];
    shift += 10;
  }
  // Received bits can hold three values at the range's end, whose squares sum to 1.5; max keeps
  // the root from becoming NaN and normalize restores unit length.
  c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
  Quaternion q(c[3], c[0], c[1], c[2]);
  return glm::normalize(q);
}

void PutItem(Writer& w, const Value& value, Code code) {
  const ValueData& d = value.Data();
  switch (code) {
    case kVector24: {
      const Vector3& v = std::get<Vector3>(d);
      PutFixed(w, v.x);
      PutFixed(w, v.y);
      PutFixed(w, v.z);
      break;
    }
    case kVector32: {
      const Vector3& v = std::get<Vector3>(d);
      w.Float(v.x);
      w.Float(v.y);
      w.Float(v.z);
      break;
    }
    case kQuaternion32: PutQuaternion(w, std::get<Quaternion>(d)); break;
    case kHalf: w.Le(glm::packHalf1x16(std::get<float>(d)), 2); break;
    case kFloat32: w.Float(std::get<float>(d)); break;
    case kInt: {
      const std::int32_t i = std::get<std::int32_t>(d);
      // Keeps small negatives short: -3 becomes 5 and takes one byte, where its plain 32-bit
      // pattern would take five.
      w.Varint((static_cast<std::uint32_t>(i) << 1) ^ static_cast<std::uint32_t>(i >> 31));  // zigzag
      break;
    }
    case kString: {
      const std::string& s = std::get<std::string>(d);
      w.Varint(s.size());
      for (char ch : s) w.Byte(static_cast<std::uint8_t>(ch));
      break;
    }
    default: break;  // bools and nil live in their code
  }
}

Value GetItem(Reader& r, std::uint8_t code) {
  switch (code) {
    case kVector24: {
      // Separate declarations fix the reading order; as constructor arguments the three reads
      // could run in another order.
      const float x = GetFixed(r), y = GetFixed(r), z = GetFixed(r);
      return Vector3(x, y, z);
    }
    case kVector32: {
      const float x = r.Float(), y = r.Float(), z = r.Float();
      return Vector3(x, y, z);
    }
    case kQuaternion32: return GetQuaternion(r);
    case kHalf: return glm::unpackHalf1x16(static_cast<std::uint16_t>(r.Le(2)));
    case kFloat32: return r.Float();
    case kInt: {
      const std::uint64_t z = r.Varint();
      if (z > 0xFFFFFFFFull) r.ok = false;
      const auto u = static_cast<std::uint32_t>(z);
      // The right operand is 0 for even u and all ones for odd, so 5 gives 2 with its bits
      // flipped, -3.
      return static_cast<std::int32_t>((u >> 1) ^ (~(u & 1) + 1));
    }
    case kFalse: return false;
    case kTrue: return true;
    case kString: {
      const std::uint64_t n = r.Varint();
      // n comes from the body and may be near 2^64, so it is compared with the bytes left instead
      // of added to r.at, where the sum could wrap.
      if (n > r.bytes.size() - std::min(r.at, r.bytes.size())) {
        r.ok = false;
        return {};
      }
      std::string s(reinterpret_cast<const char*>(r.bytes.data() + r.at), n);
      r.at += n;
      return s;
    }
    case kNil: return {};
    default: r.ok = false; return {};
  }
}

}  // namespace

// Items past kMaxStateItems are dropped without notice. A negative view id becomes a five-byte
// varint that Walk refuses.
std::vector<std::uint8_t> EncodeState(const StateMessage& message) {
  const std::size_t count = std::min(message.items.size(), kMaxStateItems);
  Writer w;
  // View id, stamp and codes take at most 5 + 2 + 17 bytes, an item other than a string at most 12.
  w.bytes.reserve(24 + 12 * count);
  w.Varint(static_cast<std::uint32_t>(message.viewId));
  w.Le(message.stamp, 2);
  Code codes[kMaxStateItems + 1];
  for (std::size_t i = 0; i < count; ++i) codes[i] = CodeOf(message.items[i]);
  codes[count] = kEnd;
  // Running to count inclusive writes the end code too: two items take two code bytes, the second
  // 0x00, and three items also take two.
  for (std::size_t i = 0; i <= count; i += 2) {
    const std::uint8_t high = i + 1 <= count ? codes[i + 1] : kEnd;
    w.Byte(static_cast<std::uint8_t>(codes[i] | (high << 4)));
  }
  for (std::size_t i = 0; i < count; ++i) PutItem(w, message.items[i], codes[i]);
  return std::move(w.bytes);
}

namespace {

// Reads a body; fills out when given. The relay checks bodies without keeping their items.
bool Walk(std::span<const std::uint8_t> body, StateMessage& out, bool keep) {
  Reader r(body);
  const std::uint64_t view = r.Varint();
  if (view > 0x7FFFFFFF) return false;
  out.viewId = static_cast<std::int32_t>(view);
  out.stamp = static_cast<std::uint16_t>(r.Le(2));
  std::uint8_t codes[kMaxStateItems];
  std::size_t count = 0;
  bool ended = false;
  while (r.ok && !ended) {
    const std::uint8_t b = r.Byte();
    for (std::uint8_t code : {static_cast<std::uint8_t>(b & 0x0F), static_cast<std::uint8_t>(b >> 4)}) {
      if (ended) break;
      // Tested before the limit below, so a body with exactly kMaxStateItems items still passes.
      if (code == kEnd) {
        ended = true;
      } else {
        if (count == kMaxStateItems) return false;
        codes[count++] = code;
      }
    }
  }
  if (!r.ok) return false;
  if (keep) out.items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Decoded even when not kept, since payload lengths differ and some errors show only here.
    Value item = GetItem(r, codes[i]);
    if (!r.ok) return false;
    if (keep) out.items.push_back(std::move(item));
  }
  return r.at == body.size();
}

}  // namespace

std::optional<StateMessage> DecodeState(std::span<const std::uint8_t> body) {
  StateMessage out;
  if (!Walk(body, out, true)) return std::nullopt;
  return out;
}

// Reads only the leading varint, so a result does not mean that the rest of the body is valid.
std::optional<std::int32_t> PeekStateView(std::span<const std::uint8_t> body) {
  Reader r(body);
  const std::uint64_t view = r.Varint();
  if (!r.ok || view > 0x7FFFFFFF) return std::nullopt;
  return static_cast<std::int32_t>(view);
}

std::optional<std::int32_t> ValidateState(std::span<const std::uint8_t> body) {
  StateMessage out;
  if (!Walk(body, out, false)) return std::nullopt;
  return out.viewId;
}

}  // namespace net
