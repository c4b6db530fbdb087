#pragma once
// The game's random source, one per GameContext, so a race can be replayed from its seed.
//
// Every random choice of the game (computer cars and their colours, bot names, nicknames,
// random tracks) draws from Random::Current(). A context starts with a seed taken from the
// system; Seed() makes the following draws reproducible.

#include <cstdint>
#include <random>

namespace common {

class Random {
 public:
  Random();
  explicit Random(std::uint64_t seed) { Seed(seed); }

  static Random& Current();

  void Seed(std::uint64_t seed);
  std::uint64_t GetSeed() const { return m_Seed; }

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);

 private:
  std::uint64_t m_Seed = 0;
  std::mt19937_64 m_Engine;
};

}  // namespace common
