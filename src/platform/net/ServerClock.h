#pragma once
// The client's estimate of its server's clock and of the round trip to it, kept from the
// server's Welcome and its answers to pings (Pong).
//
// The estimate is an offset (server clock minus local clock) that follows the pongs smoothly
// (see ServerClock.cpp for why each pong moves it only so far) and a smoothed round trip. Both
// stay as they are across connections: a new connection's Welcome and first pongs correct them.

#include <cstdint>

namespace net {

class ServerClock {
 public:
  // The server stamped serverTimeMs about a one-way trip before local time nowMs; half the round
  // trip measured so far (while choosing the region, if any) is the best guess until the first
  // pong.
  void OnWelcome(std::int64_t serverTimeMs, std::uint64_t nowMs);
  // The Welcome of a relay the client was sent on to, for the Hello sent at local time sentMs.
  // Relays that share one clock should show no jump: the estimate is kept unless this answer
  // proves it wrong, and then it moves only as far as the answer demands.
  void OnWelcomeAfterMove(std::int64_t serverTimeMs, std::uint64_t sentMs, std::uint64_t nowMs);
  // A pong for the ping sent at local time sentMs, stamped serverTimeMs by the server, back at
  // nowMs. False, and nothing changed, when the ping cannot have been sent before now.
  bool OnPong(std::int64_t sentMs, std::int64_t serverTimeMs, std::uint64_t nowMs);
  // A round trip measured some other way (the region choice's ping).
  void SetRoundTripMs(int ms) { m_RoundTrip = ms; }

  // Smoothed round trip in milliseconds; 0 before the first measurement.
  int RoundTripMs() const { return m_RoundTrip; }
  // The server's time at local time localNowMs (0 if that would be before the server's start).
  std::uint64_t ServerTimeMs(std::uint64_t localNowMs) const;

 private:
  int m_RoundTrip = 0;
  std::int64_t m_Offset = 0;  // server time minus local time
};

}  // namespace net
