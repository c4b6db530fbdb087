#pragma once
// The relay fuzzer's seed corpus: one valid sequence per area of the protocol (lobby,
// matchmaking, properties, events, objects and remote calls, the state stream with and without
// batching, connection churn, messages at the size bounds), written with the project's own
// message writers in the input format of FuzzInput.h. make_seeds writes them to fuzz/seeds/;
// tests/relay/FuzzSeedsTest.cpp checks that the shipped files are these and that each runs
// through the harness with every invariant holding.

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzseeds {

struct Seed {
  std::string name;  // its file name in fuzz/seeds/
  std::vector<std::uint8_t> bytes;
};

std::vector<Seed> MakeSeeds();

}  // namespace fuzzseeds
