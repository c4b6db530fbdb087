/*
 * Draws bot names through a race entity backed by a fake host, then checks that the base rating
 * check leaves the host alone. Seeding the current random source inside the context scope makes
 * the draw order repeatable.
 */
#include "FakeRaceHost.h"
#include "common/Random.h"
#include "platform/engine/GameContext.h"
#include "platform/kit/BaseRaceEntity.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(BaseRaceEntity, BotNamesDoNotRepeatUntilAllEightWereUsed) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  common::Random::Current().Seed(11);
  kittest::FakeRaceHost host;
  kit::BaseRaceEntity entity(host);
  std::set<std::string> first;
  for (int i = 0; i < 8; ++i) first.insert(entity.GetNameForBot());
  EXPECT_EQ(first.size(), 8u);  // the shipped list has eight names
  EXPECT_TRUE(first.count("Mason(b)"));
  const std::string ninth = entity.GetNameForBot(), tenth = entity.GetNameForBot();
  // The ninth draw comes from a refilled list, so it must be one of the first eight.
  EXPECT_TRUE(first.count(ninth));
  EXPECT_NE(ninth, tenth);

  // The base's virtual operations do nothing.
  entity.CheckRatingOfPlayers();
  EXPECT_EQ(host.ratingChanges, 0);
}

}  // namespace
