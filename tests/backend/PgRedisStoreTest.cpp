// What only the scale-out store does: several servers on one board, and a board rebuilt from
// PostgreSQL when Redis lost it.

#include "backend/LocalServers.h"
#include "server/backend/PgRedisStore.h"

#include <gtest/gtest.h>

namespace backendtest {
namespace {

// Each test gets a new database and an emptied Redis. Every Open() builds another store on that
// same pair, which stands for one more server. When the servers are unavailable, the skip in
// SetUp() keeps the test body from running.
class PgRedisStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SharedServers().Unavailable().empty()) GTEST_SKIP() << SharedServers().Unavailable();
    url = SharedServers().NewDatabase();
    SharedServers().FlushRedis();
  }
  std::unique_ptr<backendserver::PgRedisStore> Open() {
    return std::make_unique<backendserver::PgRedisStore>(url, SharedServers().RedisAddress(), backend::ServiceConfig{}, 4);
  }
  std::string url;
};

TEST_F(PgRedisStoreTest, TwoServersShareAccountsNamesAndOneBoard) {
  auto first = Open();
  auto second = Open();
  const auto a = first->LoginDevice("a", true);
  EXPECT_EQ(second->LoginDevice("a", true)->playerId, a->playerId);
  const auto b = second->LoginDevice("b", true);
  first->SetDisplayName(a->number, "Alpha");
  // The names differ only in case, and the first was set through the other store, so it has to be
  // found taken.
  EXPECT_EQ(second->SetDisplayName(b->number, "ALPHA"), backend::NameResult::Taken);
  first->SubmitScore(a->number, "DriftScore", 10);
  second->SubmitScore(b->number, "DriftScore", 20);
  first->SubmitScore(b->number, "DriftScore", 5);  // lower: the board keeps 20
  auto page = first->Page("DriftScore", 0, 10);
  // The best scores are 20 for b and 10 for a, so b leads the page.
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].playerId, b->playerId);
  EXPECT_EQ(page[0].value, 20);
  EXPECT_EQ(page[1].displayName, "Alpha");
  first->AddTicket("t", a->number, 100);
  EXPECT_EQ(second->AccountOfTicket("t", 50), a->number);
}

TEST_F(PgRedisStoreTest, ABoardRedisLostIsRebuiltFromPostgres) {
  auto store = Open();
  const auto a = store->LoginDevice("a", true);
  const auto b = store->LoginDevice("b", true);
  store->SubmitScore(a->number, "DriftScore", 7);
  store->SubmitScore(b->number, "DriftScore", 9);
  SharedServers().FlushRedis();
  // A store that is already open does not refill the board; the scores return when a new one is
  // opened below.
  EXPECT_EQ(store->BoardSize("DriftScore"), 0);
  store = Open();
  auto page = store->Page("DriftScore", 0, 10);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].playerId, b->playerId);
  // With 9 against 7, b stands at position 0 and a at position 1.
  EXPECT_EQ(store->Around("DriftScore", a->number, 1).at(0).position, 1);
}

}  // namespace
}  // namespace backendtest
