// The store contract (Store.h), run on every store.

#include "backend/StoreFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace backendtest {
namespace {

using backend::NameResult;
using backend::Store;

// Holds a function rather than a maker, so a kind can be copied as a test parameter and its
// database is set up only when a test starts.
struct StoreKind {
  const char* name;
  std::unique_ptr<StoreMaker> (*make)();
};

class StoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    maker = GetParam().make();
    // A skip in SetUp also skips the test body, so the tests can use `store` without a null check.
    if (!maker->Unavailable().empty()) GTEST_SKIP() << maker->Unavailable();
    store = maker->Open();
  }

  // Creates the account if the device is new, and passes the text to the store as the device key
  // as it stands.
  std::int64_t NewAccount(const std::string& device) { return store->LoginDevice(device, true)->number; }

  // Declared before `store`, so the store is destroyed first and has closed its database before
  // the maker cleans up.
  std::unique_ptr<StoreMaker> maker;
  std::unique_ptr<Store> store;
};

TEST_P(StoreTest, FirstLoginCreatesTheAccountLaterLoginsFindIt) {
  auto first = store->LoginDevice("key-a", true);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->created);
  EXPECT_EQ(first->playerId.size(), 16u);
  EXPECT_FALSE(first->displayName);
  auto again = store->LoginDevice("key-a", true);
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->playerId, first->playerId);
  EXPECT_EQ(again->number, first->number);
  EXPECT_NE(store->LoginDevice("key-b", true)->playerId, first->playerId);
  // With false an unknown device gets no account, and the answer is empty.
  EXPECT_FALSE(store->LoginDevice("key-c", false));
}

// The expiry time itself no longer counts: a ticket that ends at 1000 works at 999 and is refused
// at 1000.
TEST_P(StoreTest, TicketsLiveUntilTheyExpire) {
  const auto a = NewAccount("a");
  store->AddTicket("hash1", a, 1000);
  EXPECT_EQ(store->AccountOfTicket("hash1", 999), a);
  EXPECT_FALSE(store->AccountOfTicket("hash1", 1000));
  EXPECT_FALSE(store->AccountOfTicket("other", 1));
  store->AddTicket("hash2", a, 2000);
  // hash1 ended at 1000 and may go; hash2 runs to 2000 and must stay.
  store->PruneTickets(1000);
  EXPECT_EQ(store->AccountOfTicket("hash2", 1500), a);
  store->AddTicket("hash1", a, 3000);  // a pruned hash may come again
  EXPECT_EQ(store->AccountOfTicket("hash1", 2500), a);
}

TEST_P(StoreTest, DisplayNamesAreUniqueIgnoringAsciiCase) {
  const auto a = NewAccount("a");
  const auto b = NewAccount("b");
  EXPECT_EQ(store->SetDisplayName(a, "Drifter"), NameResult::Set);
  EXPECT_EQ(store->SetDisplayName(b, "drifter"), NameResult::Taken);
  EXPECT_EQ(store->SetDisplayName(a, "DRIFTER"), NameResult::Set);  // one's own name again
  EXPECT_EQ(store->AccountByNumber(a)->displayName, "DRIFTER");
  // A refused name leaves the account as it was, here without a name.
  EXPECT_FALSE(store->AccountByNumber(b)->displayName);
  EXPECT_EQ(store->SetDisplayName(b, "ドリフト王"), NameResult::Set);
  EXPECT_EQ(store->LoginDevice("b", false)->displayName, "ドリフト王");
}

// SubmitScore answers the best score after the call, so 300 after 500 gives 500. Three submissions
// by one player still make one board entry.
TEST_P(StoreTest, ScoresKeepTheMaximum) {
  const auto a = NewAccount("a");
  EXPECT_EQ(store->SubmitScore(a, "DriftScore", 500), 500);
  EXPECT_EQ(store->SubmitScore(a, "DriftScore", 300), 500);
  EXPECT_EQ(store->SubmitScore(a, "DriftScore", 700), 700);
  EXPECT_EQ(store->ScoreOf(a, "DriftScore"), 700);
  EXPECT_FALSE(store->ScoreOf(a, "BestLap"));
  EXPECT_EQ(store->BoardSize("DriftScore"), 1);
}

TEST_P(StoreTest, PagesOrderByValueThenOlderAccountWithPositionsFromZero) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 6; ++i) ids.push_back(NewAccount("d" + std::to_string(i)));
  const int values[] = {10, 50, 30, 50, 0, 30};
  for (int i = 0; i < 6; ++i) store->SubmitScore(ids[static_cast<std::size_t>(i)], "DriftScore", values[i]);
  store->SetDisplayName(ids[1], "Second");

  auto page = store->Page("DriftScore", 0, 100);
  ASSERT_EQ(page.size(), 6u);
  // Indexes into `ids`: the two 50s, the two 30s, then 10 and 0. Between equal values the account
  // created first leads, so 1 comes before 3 and 2 before 5. A score of 0 is listed too.
  const std::size_t order[] = {1, 3, 2, 5, 0, 4};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(page[k].position, static_cast<std::int64_t>(k));
    EXPECT_EQ(page[k].playerId, store->AccountByNumber(ids[order[k]])->playerId) << k;
  }
  EXPECT_EQ(page[0].displayName, "Second");
  EXPECT_FALSE(page[1].displayName);
  EXPECT_EQ(page[0].value, 50);

  // Skips two entries and takes three, so positions go on from 2 and do not restart with the page.
  auto middle = store->Page("DriftScore", 2, 3);
  ASSERT_EQ(middle.size(), 3u);
  EXPECT_EQ(middle[0].position, 2);
  EXPECT_EQ(middle[0].value, 30);
  // Starting just past the last entry gives an empty page, not an error.
  EXPECT_TRUE(store->Page("DriftScore", 6, 10).empty());
  EXPECT_TRUE(store->Page("BestLap", 0, 10).empty());
}

TEST_P(StoreTest, AroundThePlayerStartsWithTheirOwnEntryForOneResult) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(NewAccount("p" + std::to_string(i)));
    // Scores fall from 100 to 96 as the accounts go up, so player i stands at position i.
    store->SubmitScore(ids.back(), "DriftScore", 100 - i);
  }
  auto own = store->Around("DriftScore", ids[3], 1);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].position, 3);
  EXPECT_EQ(own[0].value, 97);
  auto top = store->Around("DriftScore", ids[0], 1);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].position, 0);

  // Three entries around position 2 are 1, 2 and 3, with the player in the middle.
  auto window = store->Around("DriftScore", ids[2], 3);
  ASSERT_EQ(window.size(), 3u);
  EXPECT_EQ(window[0].position, 1);
  EXPECT_EQ(window[1].position, 2);
  // Centred on position 4 the window would be 3 to 5, but the board ends at 4, so it moves up to 2
  // to 4 and stays full.
  auto last = store->Around("DriftScore", ids[4], 3);
  EXPECT_EQ(last.front().position, 2);  // kept inside the board

  const auto none = NewAccount("no-score");
  EXPECT_TRUE(store->Around("DriftScore", none, 1).empty());
}

TEST_P(StoreTest, ARestartedStoreRanksFromWhatWasStored) {
  const auto a = NewAccount("a");
  const auto b = NewAccount("b");
  store->SubmitScore(a, "DriftScore", 5);
  store->SubmitScore(b, "DriftScore", 9);
  store->SetDisplayName(b, "Bee");
  // The old store must be closed before the new one opens, or this would be two stores side by
  // side and not a restart.
  store.reset();
  store = maker->Open();
  auto page = store->Page("DriftScore", 0, 10);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].displayName, "Bee");
  EXPECT_EQ(store->Around("DriftScore", a, 1).at(0).position, 1);
  // The reopened store still knows the 5, so a 4 does not replace it.
  EXPECT_EQ(store->SubmitScore(a, "DriftScore", 4), 5);
}

// Each thread writes to all four accounts, so they compete for the same rows. The values wrap at
// 200 and do not simply rise: thread 0 reaches 196 at v = 28 and sends 3 next. A store that let
// the last write win would therefore miss the maximum.
TEST_P(StoreTest, ConcurrentWritersKeepTheMaximumOfEach) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(NewAccount("w" + std::to_string(i)));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int v = 0; v < 50; ++v)
        for (auto id : ids) store->SubmitScore(id, "DriftScore", (v * 7 + t * 13) % 200);
    });
  for (auto& t : threads) t.join();
  // Goes through the same formula without threads. The highest value is 196, and only thread 0
  // sends it, so a single lost update could show.
  std::int64_t best = 0;
  for (int t = 0; t < 4; ++t)
    for (int v = 0; v < 50; ++v) best = std::max<std::int64_t>(best, (v * 7 + t * 13) % 200);
  for (auto id : ids) EXPECT_EQ(store->ScoreOf(id, "DriftScore"), best);
  auto page = store->Page("DriftScore", 0, 10);
  ASSERT_EQ(page.size(), 4u);
  // All four accounts tie, yet each has a position of its own, from 0 to 3.
  EXPECT_EQ(page[3].position, 3);
}

// Runs each test once per store and ends its name with the kind, so a failure shows which store
// broke the contract.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(StoreKind{"Sqlite", &MakeSqlite}, StoreKind{"PgRedis", &MakePgRedis}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace backendtest
