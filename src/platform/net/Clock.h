#pragma once
// A source of milliseconds for the client, the server and the transports.
//
// The real clock is the process's steady clock. Tests use a ManualClock (usually the one of a
// MemoryNetwork) and step it, so that timing is deterministic.

#include <chrono>
#include <cstdint>

namespace net {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes backwards.
  virtual std::uint64_t NowMs() const = 0;
};

class SteadyClock final : public Clock {
 public:
  std::uint64_t NowMs() const override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint64_t startMs = 0) : m_Now(startMs) {}
  std::uint64_t NowMs() const override { return m_Now; }
  void Advance(std::uint64_t ms) { m_Now += ms; }

 private:
  std::uint64_t m_Now;
};

}  // namespace net
