#pragma once
// Writing and reading protocol messages (msgpack arrays, see Protocol.h).
//
// MessageWriter packs one message; the caller declares how many fields follow the op code and
// how many items each nested array holds. MessageReader walks a received message field by field
// with typed getters; any type mismatch, bound breach or missing field marks the reader failed,
// after which every getter returns an empty value. A message is accepted only when Ok() still
// holds at its end and no field is left over (Done()). Reading never throws.

#include "platform/net/PropertyTable.h"
#include "platform/net/Protocol.h"
#include "platform/net/Value.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Bounds applied while reading, so a hostile message cannot make the reader allocate much.
struct WireLimits {
  std::size_t maxString = 256;       // bytes of any string
  std::size_t maxTableEntries = 64;  // entries of a property table
  std::size_t maxArray = 256;        // items of any array
  std::size_t maxDepth = 4;          // nesting of arrays and maps
  std::size_t maxBin = 1024;         // bytes of a binary item
};

class MessageWriter {
 public:
  MessageWriter(Op op, std::size_t fieldCount);
  ~MessageWriter();
  MessageWriter(const MessageWriter&) = delete;
  MessageWriter& operator=(const MessageWriter&) = delete;

  MessageWriter& Int(std::int64_t value);
  MessageWriter& Bool(bool value);
  MessageWriter& Float(float value);
  MessageWriter& String(std::string_view value);
  MessageWriter& Bin(std::span<const std::uint8_t> bytes);
  MessageWriter& Val(const Value& value);
  MessageWriter& Table(const PropertyTable& table);
  MessageWriter& Strings(const std::vector<std::string>& strings);
  MessageWriter& Values(const std::vector<Value>& values);
  MessageWriter& Array(std::size_t count);  // the next count items form one array

  std::vector<std::uint8_t> Take();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_Impl;
};

class MessageReader {
 public:
  explicit MessageReader(std::span<const std::uint8_t> bytes, const WireLimits& limits = {});
  ~MessageReader();
  MessageReader(const MessageReader&) = delete;
  MessageReader& operator=(const MessageReader&) = delete;

  // False when the bytes were not one msgpack array starting with an op code.
  bool Ok() const { return !m_Failed; }
  Op Code() const { return m_Op; }
  std::size_t FieldCount() const;

  std::int64_t Int(std::int64_t min, std::int64_t max);
  bool Bool();
  float Float();
  std::string String();
  // The bytes of a binary item; they stay valid while the reader lives.
  std::span<const std::uint8_t> Bin();
  Value Val();
  PropertyTable Table();
  std::vector<std::string> Strings();
  std::vector<Value> Values();
  // Enters a nested array and returns its item count (at most maxItems; more fails the reader).
  std::size_t Array(std::size_t maxItems);
  // Leaves the innermost array; fails the reader when items were left unread.
  void EndArray();
  // Fails the reader unless every field has been read; returns Ok().
  bool Done();
  void Fail() { m_Failed = true; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_Impl;
  bool m_Failed = false;
  Op m_Op = Op::Hello;
};

}  // namespace net
