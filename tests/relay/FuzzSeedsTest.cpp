// The relay fuzzer's seed corpus, run through the fuzzer's own harness in the ordinary suite: the
// shipped files are what the seed writer makes from today's codec, every invariant of the
// harness holds for each, and the seeds still reach what they are there for (the state stream).

#include "RelayHarness.h"
#include "Seeds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kSeedDir = std::string(COUNTERSTEER_CONTENT_DIR) + "/../fuzz/seeds/";

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzSeeds, ShippedSeedsAreTheWritersAndKeepEveryInvariant) {
  for (const auto& seed : fuzzseeds::MakeSeeds()) {
    SCOPED_TRACE(seed.name);
    EXPECT_EQ(ReadFile(kSeedDir + seed.name), seed.bytes) << "fuzz/seeds/" << seed.name
                                                          << " is stale: fuzz/run (or make_seeds) rewrites it";
    const fuzzharness::Summary seen = fuzzharness::Run(seed.bytes.data(), seed.bytes.size());
    EXPECT_GT(seen.messages, 5u);
    if (seed.name.rfind("states", 0) == 0) {
      EXPECT_GE(seen.stateBodies, 20u);  // relayed, alone or batched
    }
  }
}

}  // namespace
