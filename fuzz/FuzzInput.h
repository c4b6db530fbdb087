#pragma once
// The relay fuzzer's input: what a set of hostile clients do, one record after another.
//
//   input   := config record*
//   config  := 1 byte; bit 0: the relay batches states (a 10 ms window), else relays each at once
//   record  := head [length(2, little endian) bytes]
//   head    := bits 0-2 the client (0..7), bit 3 the channel (0 reliable, 1 unreliable),
//              bits 4-5 the kind, bits 6-7 how far the clock moves afterwards (0, 3, 20, 150 ms)
//   kind    := 0 a message of `length` bytes (capped by what is left of the input); a client
//                that is not connected connects first
//              1 the client connects again (a fresh connection on the same peer slot)
//              2 the client disconnects
//              3 the relay's periodic work: the clock moves 1100 ms (hello time-outs, lobby lists)
// A message may be up to kMaxRecordBytes long, past the relay's largest accepted message, so
// the fuzzer reaches the size bounds as well as the decoders.
//
// The seed generator writes inputs through InputWriter; the fuzz target reads them with
// InputReader, so both always agree on the format.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fuzzinput {

constexpr std::size_t kClients = 8;
constexpr std::size_t kMaxRecordBytes = 4200;
constexpr std::uint64_t kAdvanceMs[4] = {0, 3, 20, 150};
constexpr std::uint64_t kPeriodicMs = 1100;

enum class Kind : std::uint8_t { Message = 0, Reconnect = 1, Disconnect = 2, Periodic = 3 };

struct Record {
  std::size_t client = 0;
  bool unreliable = false;
  Kind kind = Kind::Message;
  std::uint64_t advanceMs = 0;
  std::span<const std::uint8_t> bytes;  // Message only
};

class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> input) : m_Input(input) {}
  bool Batching() const { return !m_Input.empty() && (m_Input[0] & 1); }
  std::optional<Record> Next() {
    if (m_At >= m_Input.size()) return std::nullopt;
    const std::uint8_t head = m_Input[m_At++];
    Record r;
    r.client = head & 7;
    r.unreliable = (head >> 3) & 1;
    r.kind = static_cast<Kind>((head >> 4) & 3);
    r.advanceMs = kAdvanceMs[head >> 6];
    if (r.kind == Kind::Message) {
      std::size_t length = 0;
      if (m_At < m_Input.size()) length = m_Input[m_At++];
      if (m_At < m_Input.size()) length |= static_cast<std::size_t>(m_Input[m_At++]) << 8;
      length = std::min({length, kMaxRecordBytes, m_Input.size() - m_At});
      r.bytes = m_Input.subspan(m_At, length);
      m_At += length;
    }
    return r;
  }

 private:
  std::span<const std::uint8_t> m_Input;
  std::size_t m_At = 1;  // past the config byte
};

class InputWriter {
 public:
  explicit InputWriter(bool batching) { m_Bytes.push_back(batching ? 1 : 0); }
  InputWriter& Message(std::size_t client, const std::vector<std::uint8_t>& bytes, bool unreliable = false,
                       int advance = 1) {
    Head(client, unreliable, Kind::Message, advance);
    m_Bytes.push_back(static_cast<std::uint8_t>(bytes.size()));
    m_Bytes.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  InputWriter& Reconnect(std::size_t client) { return Head(client, false, Kind::Reconnect, 1); }
  InputWriter& Disconnect(std::size_t client) { return Head(client, false, Kind::Disconnect, 1); }
  InputWriter& Periodic() { return Head(0, false, Kind::Periodic, 0); }
  const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }

 private:
  InputWriter& Head(std::size_t client, bool unreliable, Kind kind, int advance) {
    const auto head = (client & 7u) | (unreliable ? 8u : 0u) | (static_cast<std::size_t>(kind) << 4) |
                      ((static_cast<std::size_t>(advance) & 3u) << 6);
    m_Bytes.push_back(static_cast<std::uint8_t>(head));
    return *this;
  }
  std::vector<std::uint8_t> m_Bytes;
};

}  // namespace fuzzinput
