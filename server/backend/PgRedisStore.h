#pragma once
// The scale-out store: accounts, tickets and scores in PostgreSQL (the truth), and one Redis
// sorted set per statistic for ranks and pages, so several `countersteer backend` processes
// serve one board.
//
// - A score is committed to PostgreSQL first (keeping the maximum there), then written to the
//   sorted set with ZADD LT on the negated value, so concurrent writers from any process can
//   only ever raise a player's board value, never lower it.
// - Members are zero-padded account numbers, so ties (equal scores) order by account number
//   as in the SQLite store.
// - When a board's sorted set is missing (a fresh or flushed Redis), it is rebuilt from
//   PostgreSQL on open.
// - If Redis fails after the PostgreSQL commit, the request answers an error although the
//   score is stored; sending it again puts it on the board.
// - Connections come from small pools, one connection per request at a time; all SQL is
//   parameterised.

#include "platform/backend/service/ServiceConfig.h"
#include "platform/backend/service/Store.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;

namespace backendserver {

class PgRedisStore final : public backend::Store {
 public:
  // Throws backend::StoreError when either server cannot be reached.
  PgRedisStore(std::string postgresUrl, const std::string& redisHostPort, const backend::ServiceConfig& config,
               std::size_t poolSize = 16);
  ~PgRedisStore() override;
  PgRedisStore(const PgRedisStore&) = delete;
  PgRedisStore& operator=(const PgRedisStore&) = delete;

  std::optional<backend::Account> LoginDevice(const std::string& deviceKey, bool create) override;
  std::optional<backend::Account> AccountByNumber(std::int64_t number) override;
  void AddTicket(const std::string& ticketHash, std::int64_t account, std::int64_t expiresAt) override;
  std::optional<std::int64_t> AccountOfTicket(const std::string& ticketHash, std::int64_t now) override;
  void PruneTickets(std::int64_t now) override;
  backend::NameResult SetDisplayName(std::int64_t account, const std::string& name) override;
  std::int64_t SubmitScore(std::int64_t account, const std::string& statistic, std::int64_t value) override;
  std::optional<std::int64_t> ScoreOf(std::int64_t account, const std::string& statistic) override;
  backend::Leaderboard Page(const std::string& statistic, std::int64_t start, int max) override;
  backend::Leaderboard Around(const std::string& statistic, std::int64_t account, int max) override;
  std::int64_t BoardSize(const std::string& statistic) override;

 private:
  template <class C>
  class Pool;
  class Redis;
  struct Pg;

  backend::Leaderboard Range(const std::string& statistic, std::int64_t start, int max);
  void RebuildBoard(const std::string& statistic);

  std::string m_PostgresUrl;
  std::string m_RedisHost;
  int m_RedisPort = 6379;
  std::unique_ptr<Pool<Pg>> m_Pg;
  std::unique_ptr<Pool<redisContext>> m_Redis;
};

}  // namespace backendserver
