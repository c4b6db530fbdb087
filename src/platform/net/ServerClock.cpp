#include "platform/net/ServerClock.h"

#include <algorithm>
#include <cstdlib>  // std::abs

namespace net {
namespace {

// The server-time offset (server clock minus local clock) after a pong: the ping left at local
// time `sent`, the server stamped `serverTime` and the pong came back at `now`.
//
// The server read its clock somewhere between the two local times, so the true offset lies in
// [serverTime - now, serverTime - sent]; an estimate outside that is wrong for certain and is
// pulled into it. Within it, the midpoint is right only when both ways took as long. Jitter
// makes single pongs off by up to half of it, and a lost ping or pong sent again (or a queue)
// makes one way far longer than the other; taking each pong's midpoint as it came put the
// copies of remote cars a metre off for a second at a time. So a pong whose round trip is
// well over the usual (`smoothedRtt`) only bounds the estimate. The others move it an eighth
// of the way to their midpoint and at least a millisecond, which averages the jitter out over
// some pongs and still settles the last few milliseconds; or half-way when it is further off
// than jitter explains (an eighth of the usual round trip): just after connecting, or when a
// clock was set.
std::int64_t NextServerOffset(std::int64_t current, int smoothedRtt, std::int64_t sent, std::int64_t serverTime,
                              std::int64_t now) {
  const std::int64_t lowest = serverTime - now;
  const std::int64_t highest = serverTime - sent;
  const std::int64_t rtt = now - sent;
  const std::int64_t midpoint = lowest + rtt / 2;
  if (smoothedRtt <= 0) return midpoint;  // the first measurement
  const std::int64_t bounded = std::clamp(current, lowest, highest);
  if (rtt > smoothedRtt + smoothedRtt / 4 + 4) return bounded;
  const std::int64_t step = midpoint - bounded;
  const std::int64_t share = std::abs(step) > smoothedRtt / 8 ? 2 : 8;
  const std::int64_t move = (std::abs(step) + share / 2) / share;
  return bounded + (step > 0 ? std::max<std::int64_t>(move, 1) : step < 0 ? -std::max<std::int64_t>(move, 1) : 0);
}

}  // namespace

void ServerClock::OnWelcome(std::int64_t serverTimeMs, std::uint64_t nowMs) {
  m_Offset = serverTimeMs + m_RoundTrip / 2 - static_cast<std::int64_t>(nowMs);
}

void ServerClock::OnWelcomeAfterMove(std::int64_t serverTimeMs, std::uint64_t sentMs, std::uint64_t nowMs) {
  if (sentMs > nowMs) return OnWelcome(serverTimeMs, nowMs);
  // The relay read its clock between the Hello and now.
  m_Offset = std::clamp(m_Offset, serverTimeMs - static_cast<std::int64_t>(nowMs), serverTimeMs - static_cast<std::int64_t>(sentMs));
}

bool ServerClock::OnPong(std::int64_t sentMs, std::int64_t serverTimeMs, std::uint64_t nowMs) {
  if (sentMs < 0 || static_cast<std::uint64_t>(sentMs) > nowMs) return false;
  const auto now = static_cast<std::int64_t>(nowMs);
  const std::int64_t rtt = now - sentMs;
  m_Offset = NextServerOffset(m_Offset, m_RoundTrip, sentMs, serverTimeMs, now);
  m_RoundTrip = m_RoundTrip == 0 ? static_cast<int>(rtt) : static_cast<int>((m_RoundTrip * 3 + rtt + 2) / 4);
  return true;
}

std::uint64_t ServerClock::ServerTimeMs(std::uint64_t localNowMs) const {
  const std::int64_t t = static_cast<std::int64_t>(localNowMs) + m_Offset;
  return t < 0 ? 0 : static_cast<std::uint64_t>(t);
}

}  // namespace net
