#pragma once
// The serialisation stream of a networked object's view.
//
// The owner's view writes its state into a stream at the send rate (IsWriting() true, SendNext);
// every copy reads the same items in the same order (IsReading(), ReceiveNext). Items are values
// of the service's types: vector, quaternion, float, int, bool, string. Reading past the end
// gives nil (and the typed readers their fallback), never garbage.
//
// On the wire the items are quantised, so that a car's state fits in a small datagram:
// - a vector within +-8192 on every axis travels as three 24-bit fixed-point numbers (1/1024
//   steps, under 0.5 mm error); larger vectors go as three floats;
// - a quaternion travels as its smallest three components in 10 bits each (about 0.1 degree);
//   the reader gets it normalised;
// - a float within +-64 travels as a half-precision float (relative error under 0.05%, at most
//   1/32 absolute); larger floats travel in full;
// - ints, bools and strings travel exactly.

#include "platform/net/Value.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace net {

class Stream {
 public:
  // A stream to write into.
  Stream() = default;
  // A stream to read the given items from.
  explicit Stream(std::vector<Value> received) : m_Items(std::move(received)), m_Writing(false) {}

  bool IsWriting() const { return m_Writing; }
  bool IsReading() const { return !m_Writing; }

  void SendNext(const Value& value) { m_Items.push_back(value); }
  Value ReceiveNext() { return m_Read < m_Items.size() ? m_Items[m_Read++] : Value(); }

  Vector3 ReceiveVector(Vector3 fallback = {}) { return ReceiveNext().Or(fallback); }
  Quaternion ReceiveQuaternion(Quaternion fallback = {1, 0, 0, 0}) { return ReceiveNext().Or(fallback); }
  float ReceiveFloat(float fallback = 0.0f) { return ReceiveNext().Or(fallback); }
  std::int32_t ReceiveInt(std::int32_t fallback = 0) { return ReceiveNext().Or(fallback); }
  bool ReceiveBool(bool fallback = false) { return ReceiveNext().Or(fallback); }
  std::string ReceiveString(std::string fallback = {}) { return ReceiveNext().Or(std::move(fallback)); }

  const std::vector<Value>& Items() const { return m_Items; }
  // The items, handed over; the stream is empty afterwards.
  std::vector<Value> TakeItems() { return std::move(m_Items); }
  std::size_t Count() const { return m_Items.size(); }

 private:
  std::vector<Value> m_Items;
  std::size_t m_Read = 0;
  bool m_Writing = true;
};

}  // namespace net
