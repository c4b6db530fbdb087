#include "common/Random.h"

#include "platform/engine/GameContext.h"

namespace common {

Random::Random() { Seed(std::random_device{}()); }

Random& Random::Current() { return engine::Context().Get<Random>(); }

void Random::Seed(std::uint64_t seed) {
  m_Seed = seed;
  m_Engine.seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Drawn by hand from the raw 64-bit output so the sequence is the same with every library.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;  // rejects the biased tail
  std::uint64_t draw = m_Engine();
  while (draw >= limit) draw = m_Engine();
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
  const double unit = static_cast<double>(m_Engine() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
  return static_cast<float>(static_cast<double>(minInclusive) + static_cast<double>(maxInclusive - minInclusive) * unit);
}

}  // namespace common
