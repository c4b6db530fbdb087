/*
 * Runs the name pool directly with its own seeded random source, through one full round, the
 * refill and an empty name list.
 */
#include "platform/kit/detail/BotNamePool.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(BotNamePool, NoRepeatsUntilEveryNameWasUsedThenRefills) {
  const std::vector<std::string> names = {"Mason(b)", "Emma(b)", "Sofia(b)", "William(b)",
                                          "Natalie(b)", "Michael(b)", "Emily(b)", "Jacob(b)"};
  common::Random random(7);
  kit::detail::BotNamePool pool;
  std::set<std::string> first;
  for (int i = 0; i < 8; ++i) first.insert(pool.Take(names, random));
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(pool.Left(), 0u);
  const std::string ninth = pool.Take(names, random), tenth = pool.Take(names, random);
  EXPECT_NE(ninth, tenth);
  // Ten draws from eight names: the refill put back eight and two are gone, leaving six.
  EXPECT_EQ(pool.Left(), 6u);
  kit::detail::BotNamePool none;
  EXPECT_EQ(none.Take({}, random), "");
}

}  // namespace
