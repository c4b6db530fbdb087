/*
 * Refills a key's bucket from the time since its last request, then takes a token if a whole one
 * is there.
 */
#include "platform/backend/service/RateLimiter.h"

#include <algorithm>

namespace backend {

bool RateLimiter::Allow(const std::string& key, double now) {
  if (m_Limit.perSecond <= 0.0) return true;
  std::lock_guard lock(m_Mutex);
  const double refill = m_Limit.burst / m_Limit.perSecond;  // seconds to fill an empty bucket
  if (now - m_LastSweep > std::max(refill, 1.0)) {
    // A bucket idle this long would be full again, so forgetting it changes nothing: 40 tokens at
    // 20 a second take 2 seconds.
    std::erase_if(m_Buckets, [&](const auto& item) { return now - item.second.last >= refill; });
    m_LastSweep = now;
  }
  auto [it, inserted] = m_Buckets.try_emplace(key, Bucket{m_Limit.burst, now});
  Bucket& b = it->second;
  b.tokens = std::min(m_Limit.burst, b.tokens + (now - b.last) * m_Limit.perSecond);
  b.last = now;
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace backend
