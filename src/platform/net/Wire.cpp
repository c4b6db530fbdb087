/*
 * Packs protocol messages as msgpack arrays and reads them back under bounds. The writer appends
 * to one buffer, with array and map headers before their items, so counts must be known first and
 * fields must be read in the order they were written. The reader unpacks the whole message at
 * construction, then walks the object tree with a stack holding one level per array entered. The
 * first error sets m_Failed, and later reads then return empty values without touching the stack,
 * so a caller can read a run of fields and check once with Done().
 */
#include "platform/net/Wire.h"

#include <msgpack.hpp>

#include <cstring>
#include <limits>

namespace net {
namespace {

// msgpack extension types for the vector and quaternion values.
constexpr std::int8_t kExtVector = 1;
// These codes travel in the message, so both ends must agree on them.
constexpr std::int8_t kExtQuaternion = 2;

void PutFloats(char* out, const float* values, std::size_t count) { std::memcpy(out, values, count * sizeof(float)); }

// A float always as msgpack float32 (0xCA, big-endian bits). msgpack-c's own pack_float writes a
// float that holds a whole number as an integer, which changes the value's type on the way and,
// at 2^31 and beyond, makes an integer no reader of this protocol accepts as a value.
void PackFloat32(msgpack::sbuffer& buffer, float value) {
  // The shifts put the high byte first on any machine: 1.0f has the bits 0x3F800000 and goes out
  // as CA 3F 80 00 00.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const char bytes[5] = {static_cast<char>(0xCA), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                         static_cast<char>(bits >> 8), static_cast<char>(bits)};
  buffer.write(bytes, sizeof bytes);
}

}  // namespace

// The packer keeps a reference to the buffer, so the buffer is declared first and an Impl must
// stay where it was made.
struct MessageWriter::Impl {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer{buffer};
};

MessageWriter::MessageWriter(Op op, std::size_t fieldCount) : m_Impl(std::make_unique<Impl>()) {
  // The op code is item 0 of the array, hence the extra one: two fields make an array of three.
  m_Impl->packer.pack_array(static_cast<std::uint32_t>(fieldCount + 1));
  m_Impl->packer.pack_uint8(static_cast<std::uint8_t>(op));
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
MessageWriter::~MessageWriter() = default;

MessageWriter& MessageWriter::Int(std::int64_t value) {
  // msgpack picks the shortest form that holds the value: 5 takes one byte, 300 takes three.
  m_Impl->packer.pack(value);
  return *this;
}
MessageWriter& MessageWriter::Bool(bool value) {
  m_Impl->packer.pack(value);
  return *this;
}
MessageWriter& MessageWriter::Float(float value) {
  // Writes past the packer into its buffer. The packer holds back no bytes of its own, so the
  // order of items is kept.
  PackFloat32(m_Impl->buffer, value);
  return *this;
}
MessageWriter& MessageWriter::String(std::string_view value) {
  m_Impl->packer.pack_str(static_cast<std::uint32_t>(value.size()));
  m_Impl->packer.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
  return *this;
}
MessageWriter& MessageWriter::Bin(std::span<const std::uint8_t> bytes) {
  m_Impl->packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
  m_Impl->packer.pack_bin_body(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
  return *this;
}

// Writes the value as one item whose msgpack type tells the reader which alternative it was, so no
// separate tag is sent. The last branch takes what is left, the quaternion; a new alternative
// needs its own branch before it.
MessageWriter& MessageWriter::Val(const Value& value) {
  auto& p = m_Impl->packer;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          p.pack_nil();
        } else if constexpr (std::is_same_v<T, bool>) {
          p.pack(v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          p.pack(v);
        } else if constexpr (std::is_same_v<T, float>) {
          PackFloat32(m_Impl->buffer, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          String(v);
        } else if constexpr (std::is_same_v<T, Vector3>) {
          char body[12];
          const float f[3] = {v.x, v.y, v.z};
          // The floats are copied in the machine's own byte order, unlike PackFloat32, and ToValue
          // copies them back the same way. With its header of three bytes a vector takes 15 bytes.
          PutFloats(body, f, 3);
          p.pack_ext(sizeof body, kExtVector);
          p.pack_ext_body(body, sizeof body);
        } else {
          char body[16];
          const float f[4] = {v.x, v.y, v.z, v.w};
          PutFloats(body, f, 4);
          p.pack_ext(sizeof body, kExtQuaternion);
          p.pack_ext_body(body, sizeof body);
        }
      },
      value.Data());
  return *this;
}

MessageWriter& MessageWriter::Table(const PropertyTable& table) {
  m_Impl->packer.pack_map(static_cast<std::uint32_t>(table.Size()));
  for (const auto& [key, value] : table) {
    String(key);
    Val(value);
  }
  return *this;
}

MessageWriter& MessageWriter::Strings(const std::vector<std::string>& strings) {
  m_Impl->packer.pack_array(static_cast<std::uint32_t>(strings.size()));
  for (const auto& s : strings) String(s);
  return *this;
}

MessageWriter& MessageWriter::Values(const std::vector<Value>& values) {
  m_Impl->packer.pack_array(static_cast<std::uint32_t>(values.size()));
  for (const auto& v : values) Val(v);
  return *this;
}

// Writes only the header. The array counts as a single field of whatever encloses it, however many
// items it holds.
MessageWriter& MessageWriter::Array(std::size_t count) {
  m_Impl->packer.pack_array(static_cast<std::uint32_t>(count));
  return *this;
}

// Copies the bytes and leaves the buffer as it is, so a second call returns the same message
// again.
std::vector<std::uint8_t> MessageWriter::Take() {
  const auto* data = reinterpret_cast<const std::uint8_t*>(m_Impl->buffer.data());
  return std::vector<std::uint8_t>(data, data + m_Impl->buffer.size());
}

// The handle owns the unpacked tree, and the levels point into it. Next() takes from the innermost
// level only and gives nullptr at its end, so a read cannot run on from a nested array into the
// fields after it.
struct MessageReader::Impl {
  msgpack::object_handle handle;
  WireLimits limits;
  struct Level {
    const msgpack::object* items;
    std::size_t size;
    std::size_t next;
  };
  std::vector<Level> stack;

  const msgpack::object* Next() {
    if (stack.empty()) return nullptr;
    Level& level = stack.back();
    if (level.next >= level.size) return nullptr;
    return &level.items[level.next++];
  }
};

MessageReader::MessageReader(std::span<const std::uint8_t> bytes, const WireLimits& limits)
    : m_Impl(std::make_unique<Impl>()) {
  m_Impl->limits = limits;
  try {
    // The bounds go in as array, map, string, binary, extension and depth; extensions share the
    // binary bound. A breach throws while unpacking, before the tree is complete.
    const msgpack::unpack_limit bound(limits.maxArray, limits.maxTableEntries, limits.maxString, limits.maxBin,
                                      limits.maxBin, limits.maxDepth);
    std::size_t offset = 0;
    // With no reference function given, msgpack copies strings and binary items into the handle's
    // memory, so the caller's bytes need not outlive this constructor.
    m_Impl->handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, nullptr,
                                     nullptr, bound);
    if (offset != bytes.size()) {  // trailing bytes after the message
      m_Failed = true;
      return;
    }
  } catch (const std::exception&) {
    m_Failed = true;
    return;
  }
  const msgpack::object& root = m_Impl->handle.get();
  // An empty array has no op code; refusing it here also keeps the subtraction in FieldCount()
  // from wrapping.
  if (root.type != msgpack::type::ARRAY || root.via.array.size == 0) {
    m_Failed = true;
    return;
  }
  m_Impl->stack.push_back({root.via.array.ptr, root.via.array.size, 0});
  // Reading the op code moves the root level on to the first field. On failure m_Op keeps its
  // initial value, so Code() means something only while Ok() holds.
  const std::int64_t op = Int(0, 255);
  if (!m_Failed) m_Op = static_cast<Op>(op);
}

MessageReader::~MessageReader() = default;

// The number of fields in the message, not of those still unread; it stays the same inside a
// nested array because it looks at the root level.
std::size_t MessageReader::FieldCount() const {
  return m_Impl->stack.empty() ? 0 : m_Impl->stack.front().size - 1;
}

std::int64_t MessageReader::Int(std::int64_t min, std::int64_t max) {
  if (m_Failed) return 0;
  const msgpack::object* o = m_Impl->Next();
  std::int64_t value = 0;
  if (o && o->type == msgpack::type::POSITIVE_INTEGER) {
    // msgpack keeps non-negative integers as unsigned 64-bit, so one above the signed maximum is
    // refused before the cast could change its value.
    if (o->via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      m_Failed = true;
      return 0;
    }
    value = static_cast<std::int64_t>(o->via.u64);
  } else if (o && o->type == msgpack::type::NEGATIVE_INTEGER) {
    value = o->via.i64;
  } else {
    m_Failed = true;
    return 0;
  }
  // Out of range fails rather than clamps: 300 read with bounds 0 and 255 gives 0 and a failed
  // reader. As 0 can also be a real value, only Ok() tells them apart.
  if (value < min || value > max) {
    m_Failed = true;
    return 0;
  }
  return value;
}

bool MessageReader::Bool() {
  if (m_Failed) return false;
  const msgpack::object* o = m_Impl->Next();
  if (!o || o->type != msgpack::type::BOOLEAN) {
    m_Failed = true;
    return false;
  }
  return o->via.boolean;
}

float MessageReader::Float() {
  if (m_Failed) return 0.0f;
  const msgpack::object* o = m_Impl->Next();
  if (!o || (o->type != msgpack::type::FLOAT32 && o->type != msgpack::type::FLOAT64)) {
    m_Failed = true;
    return 0.0f;
  }
  // msgpack-c keeps a float32 widened in f64 too, so this one member serves both types. Integers
  // are not accepted as floats.
  return static_cast<float>(o->via.f64);
}

std::string MessageReader::String() {
  if (m_Failed) return {};
  const msgpack::object* o = m_Impl->Next();
  if (!o || o->type != msgpack::type::STR || o->via.str.size > m_Impl->limits.maxString) {
    m_Failed = true;
    return {};
  }
  return std::string(o->via.str.ptr, o->via.str.size);
}

std::span<const std::uint8_t> MessageReader::Bin() {
  if (m_Failed) return {};
  const msgpack::object* o = m_Impl->Next();
  if (!o || o->type != msgpack::type::BIN || o->via.bin.size > m_Impl->limits.maxBin) {
    m_Failed = true;
    return {};
  }
  return {reinterpret_cast<const std::uint8_t*>(o->via.bin.ptr), o->via.bin.size};
}

namespace {

// Converts one msgpack item to a Value; false when it is of no type the service carries.
bool ToValue(const msgpack::object& o, std::size_t maxString, Value& out) {
  switch (o.type) {
    case msgpack::type::NIL: out = Value(); return true;
    case msgpack::type::BOOLEAN: out = Value(o.via.boolean); return true;
    case msgpack::type::POSITIVE_INTEGER:
      // 2147483647 still fits; 2147483648 is refused instead of wrapping to a negative number.
      if (o.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
      out = Value(static_cast<std::int32_t>(o.via.u64));
      return true;
    case msgpack::type::NEGATIVE_INTEGER:
      if (o.via.i64 < std::numeric_limits<std::int32_t>::min()) return false;
      out = Value(static_cast<std::int32_t>(o.via.i64));
      return true;
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64: out = Value(static_cast<float>(o.via.f64)); return true;
    case msgpack::type::STR:
      if (o.via.str.size > maxString) return false;
      out = Value(std::string(o.via.str.ptr, o.via.str.size));
      return true;
    case msgpack::type::EXT: {
      float f[4] = {};
      if (o.via.ext.type() == kExtVector && o.via.ext.size == 12) {
        std::memcpy(f, o.via.ext.data(), 12);
        out = Value(Vector3(f[0], f[1], f[2]));
        return true;
      }
      if (o.via.ext.type() == kExtQuaternion && o.via.ext.size == 16) {
        std::memcpy(f, o.via.ext.data(), 16);
        // The body holds x, y, z, w, but glm's constructor takes w first.
        out = Value(Quaternion(f[3], f[0], f[1], f[2]));
        return true;
      }
      return false;
    }
    default: return false;
  }
}

}  // namespace

Value MessageReader::Val() {
  if (m_Failed) return {};
  const msgpack::object* o = m_Impl->Next();
  Value out;
  if (!o || !ToValue(*o, m_Impl->limits.maxString, out)) {
    m_Failed = true;
    return {};
  }
  return out;
}

PropertyTable MessageReader::Table() {
  if (m_Failed) return {};
  const msgpack::object* o = m_Impl->Next();
  if (!o || o->type != msgpack::type::MAP || o->via.map.size > m_Impl->limits.maxTableEntries) {
    m_Failed = true;
    return {};
  }
  PropertyTable table;
  for (std::uint32_t i = 0; i < o->via.map.size; ++i) {
    const auto& kv = o->via.map.ptr[i];
    Value value;
    // One bad entry, such as an empty or non-string key, fails the whole message; the entries read
    // before it are dropped too.
    if (kv.key.type != msgpack::type::STR || kv.key.via.str.size == 0 ||
        kv.key.via.str.size > m_Impl->limits.maxString || !ToValue(kv.val, m_Impl->limits.maxString, value)) {
      m_Failed = true;
      return {};
    }
    table.Set(std::string(kv.key.via.str.ptr, kv.key.via.str.size), std::move(value));
  }
  return table;
}

// Bounded by maxTableEntries, not maxArray: with the default limits 65 strings fail although an
// array may hold 256 items. After a failure Array() returns 0 and EndArray() does nothing, so the
// calls need no checks between them.
std::vector<std::string> MessageReader::Strings() {
  std::vector<std::string> out;
  const std::size_t n = Array(m_Impl->limits.maxTableEntries);
  for (std::size_t i = 0; i < n && !m_Failed; ++i) out.push_back(String());
  EndArray();
  return m_Failed ? std::vector<std::string>{} : out;
}

std::vector<Value> MessageReader::Values() {
  std::vector<Value> out;
  const std::size_t n = Array(m_Impl->limits.maxTableEntries);
  for (std::size_t i = 0; i < n && !m_Failed; ++i) out.push_back(Val());
  EndArray();
  return m_Failed ? std::vector<Value>{} : out;
}

// Later getters read from this array until EndArray(). An empty array is entered as well and must
// also be left; the 0 returned for it looks the same as the 0 of a failure.
std::size_t MessageReader::Array(std::size_t maxItems) {
  if (m_Failed) return 0;
  const msgpack::object* o = m_Impl->Next();
  if (!o || o->type != msgpack::type::ARRAY || o->via.array.size > maxItems) {
    m_Failed = true;
    return 0;
  }
  m_Impl->stack.push_back({o->via.array.ptr, o->via.array.size, 0});
  return o->via.array.size;
}

void MessageReader::EndArray() {
  if (m_Failed) return;
  // The root level must stay, as FieldCount() and Done() rely on it.
  if (m_Impl->stack.size() < 2) {
    m_Failed = true;
    return;
  }
  const auto& level = m_Impl->stack.back();
  // Compared before the pop, which ends the life of the level referred to.
  if (level.next != level.size) m_Failed = true;
  m_Impl->stack.pop_back();
}

bool MessageReader::Done() {
  if (m_Failed) return false;
  // A stack of one means that each entered array was left. With three fields sent and two read,
  // next is 3 (op code included) and size is 4, so the reader fails.
  if (m_Impl->stack.size() != 1 || m_Impl->stack.back().next != m_Impl->stack.back().size) m_Failed = true;
  return !m_Failed;
}

}  // namespace net
