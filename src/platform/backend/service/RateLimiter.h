#pragma once
// Token buckets by key (a ticket's hash, an address): each key may make `perSecond` requests
// a second on average and `burst` at once. Thread-safe. Keys idle long enough to have a full
// bucket again are forgotten, so the table stays as small as the set of busy clients.

#include "platform/backend/service/ServiceConfig.h"

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace backend {

class RateLimiter {
 public:
  explicit RateLimiter(RateLimit limit) : m_Limit(limit) {}

  // Takes one token for the key; false when its bucket is empty. `now` in seconds.
  bool Allow(const std::string& key, double now);

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  RateLimit m_Limit;
  std::mutex m_Mutex;
  std::unordered_map<std::string, Bucket> m_Buckets;
  double m_LastSweep = 0.0;
};

}  // namespace backend
