#pragma once
// A message budget: refills at a steady rate up to a burst size; each message takes one token.

#include <algorithm>
#include <cstdint>

namespace relay::detail {

class TokenBucket {
 public:
  explicit TokenBucket(double burst = 0) : m_Tokens(burst) {}
  // False when the budget is spent.
  bool Take(std::uint64_t nowMs, double perSecond, double burst) {
    if (nowMs > m_Last) m_Tokens = std::min(burst, m_Tokens + static_cast<double>(nowMs - m_Last) * perSecond / 1000.0);
    m_Last = std::max(m_Last, nowMs);
    if (m_Tokens < 1.0) return false;
    m_Tokens -= 1.0;
    return true;
  }

 private:
  double m_Tokens;
  std::uint64_t m_Last = 0;
};

}  // namespace relay::detail
