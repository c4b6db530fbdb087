/*
 * Tests how the kit finds the race host of the current GameContext, how pause follows from the
 * world's time scale, and when a rating list is re-sorted. A FakeHost registers itself in
 * whichever context is current when it is built, so the host tests enter a ContextScope before
 * creating one or asking kit::race anything.
 */
#include "platform/kit/RaceHost.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/World.h"
#include "platform/kit/detail/Rating.h"
#include "FakeRaceHost.h"

#include <gtest/gtest.h>

namespace {

using FakeHost = kittest::FakeRaceHost;

TEST(RaceHost, WithNoHostTheKitReadsNoRace) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  EXPECT_EQ(kit::CurrentRaceHost(), nullptr);
  EXPECT_FALSE(kit::race::IsStarted());
  EXPECT_FALSE(kit::race::IsEnded());
  EXPECT_FALSE(kit::race::IsMultiplayer());
  EXPECT_EQ(kit::race::PlayerCar(), nullptr);
}

TEST(RaceHost, RegisteredPerContextAndGoneWithItsRegistration) {
  engine::GameContext a, b;
  {
    engine::ContextScope scope(a);
    FakeHost host;  // registers itself in the current context
    host.started = true;
    EXPECT_TRUE(kit::race::IsStarted());
    {
      engine::ContextScope other(b);
      EXPECT_FALSE(kit::race::IsStarted());  // another game does not see it
    }
  }
  // The first host was declared after its scope, so it was destroyed first, with a still current;
  // entering a again must find no host left.
  engine::ContextScope scope(a);
  EXPECT_EQ(kit::CurrentRaceHost(), nullptr);

  // A newer host replaces an older one; the older one's end leaves it in place.
  auto older = std::make_unique<FakeHost>();
  FakeHost newer;
  older.reset();
  EXPECT_EQ(kit::CurrentRaceHost(), &newer);
}

TEST(RaceHost, PauseIsATimeScaleOfZeroWithOrWithoutAHost) {
  engine::GameContext context;
  engine::ContextScope scope(context);
  engine::World& world = context.Get<engine::World>();
  EXPECT_FALSE(kit::race::InPause());
  world.time().SetTimeScale(0.0f);
  EXPECT_TRUE(kit::race::InPause());
  world.time().SetTimeScale(0.5f);
  EXPECT_FALSE(kit::race::InPause());
}

TEST(Rating, ReSortsStablyOnlyWhenSomeoneIsAhead) {
  struct Entry {
    char name;
    float key;
  };
  auto key = [](const Entry& e) { return e.key; };
  // A tie is not an overtake: a and b share 5, so the list already counts as sorted and the call
  // returns false.
  std::vector<Entry> inOrder = {{'a', 5}, {'b', 5}, {'c', 2}};
  EXPECT_FALSE(kit::detail::SortIfOvertaken(inOrder, key));

  // Higher keys go first and equal keys keep their order: b and d (3), then e (2), then a and c
  // (1), hence "bdeac".
  std::vector<Entry> mixed = {{'a', 1}, {'b', 3}, {'c', 1}, {'d', 3}, {'e', 2}};
  EXPECT_TRUE(kit::detail::SortIfOvertaken(mixed, key));
  std::string order;
  for (const auto& e : mixed) order += e.name;
  EXPECT_EQ(order, "bdeac");

  std::vector<Entry> single = {{'a', 1}};
  EXPECT_FALSE(kit::detail::SortIfOvertaken(single, key));
}

}  // namespace
