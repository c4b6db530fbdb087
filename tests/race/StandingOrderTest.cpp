#include "race/detail/StandingOrder.h"
#include "race/detail/StartOrderShuffle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using race::detail::StandingKey;

struct Entry {
  std::string name;
  StandingKey key;
};

std::string Names(const std::vector<Entry>& list) {
  std::string out;
  for (const auto& e : list) out += e.name;
  return out;
}

StandingKey Running(float progress) { return {false, 0, progress}; }
StandingKey Finished(int order, float progress) { return {true, order, progress, static_cast<float>(order), 0}; }
// A finisher seen here as the order-th, with the race time its owner measured and its actor.
StandingKey Timed(int order, float time, int actor) { return {true, order, 0.0f, time, actor}; }

TEST(StandingOrder, SortsOnlyWhenSomeoneIsAheadAndKeepsTiesInPlace) {
  struct Case {
    std::vector<Entry> list;
    bool sorted;
    std::string order;
  };
  const std::vector<Case> cases = {
      {{{"a", Running(10)}, {"b", Running(10)}, {"c", Running(5)}}, false, "abc"},   // ties stay
      {{{"a", Running(10)}, {"b", Running(12)}, {"c", Running(5)}}, true, "bac"},    // one overtakes
      {{{"a", Running(1)}, {"b", Running(2)}, {"c", Running(3)}}, true, "cba"},      // all at once
      {{{"a", Running(5)}, {"b", Running(9)}, {"c", Running(9)}}, true, "bca"},      // stable among equals
      {{{"a", Running(3)}}, false, "a"},                                              // alone
      // Finished cars lead in the order they finished, whatever their progress says.
      {{{"a", Finished(2, 2000)}, {"b", Finished(1, 1990)}, {"c", Running(2500)}}, true, "bac"},
      {{{"a", Running(3000)}, {"b", Finished(1, 1000)}}, true, "ba"},
      {{{"b", Finished(1, 1000)}, {"a", Running(3000)}}, false, "ba"},
  };
  for (auto c : cases) {
    const std::string before = Names(c.list);
    EXPECT_EQ(race::detail::SortStandings(c.list, [](const Entry& e) { return e.key; }), c.sorted) << before;
    EXPECT_EQ(Names(c.list), c.order) << before;
  }
}

// Online each client sees the finishes in its own order (its own car at its crossing, the others
// when their finish events arrive); the standings go by the owners' times and, for equal times,
// by actor number, so every client gets the same table.
TEST(StandingOrder, FinishersRankByRaceTimeThenActorWhateverOrderTheyWereSeenIn) {
  const std::vector<std::vector<Entry>> views = {
      {{"a", Timed(1, 101.5f, 3)}, {"b", Timed(2, 100.0f, 2)}, {"c", Timed(3, 100.0f, 1)}},
      {{"b", Timed(1, 100.0f, 2)}, {"c", Timed(2, 100.0f, 1)}, {"a", Timed(3, 101.5f, 3)}},
      {{"c", Timed(1, 100.0f, 1)}, {"a", Timed(2, 101.5f, 3)}, {"b", Timed(3, 100.0f, 2)}},
  };
  for (auto view : views) {
    const std::string seen = Names(view);
    race::detail::SortStandings(view, [](const Entry& e) { return e.key; });
    EXPECT_EQ(Names(view), "cba") << "seen as " << seen;
  }
}

TEST(StartOrderShuffle, DrawsEachPartnerFromTheWholeListWithExactlyNSwaps) {
  // Replaying the same draws by hand gives the same order: n draws from [0, n), in index order.
  common::Random a(42), b(42);
  std::vector<int> list = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<int> expected = list;
  race::detail::ShuffleStartOrder(list, a);
  for (std::size_t i = 0; i < 8; ++i) std::swap(expected[i], expected[static_cast<std::size_t>(b.Range(0, 8))]);
  EXPECT_EQ(list, expected);
  // Both sources are now at the same point: exactly 8 draws were taken.
  EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));

  // Over many shuffles the first car starts on every position.
  std::map<int, int> placeOfFirst;
  common::Random random(7);
  for (int run = 0; run < 400; ++run) {
    std::vector<int> cars = {0, 1, 2, 3};
    race::detail::ShuffleStartOrder(cars, random);
    placeOfFirst[static_cast<int>(std::find(cars.begin(), cars.end(), 0) - cars.begin())]++;
  }
  EXPECT_EQ(placeOfFirst.size(), 4u);

  std::vector<int> empty;
  race::detail::ShuffleStartOrder(empty, random);  // nothing to draw
  EXPECT_TRUE(empty.empty());
}

}  // namespace
