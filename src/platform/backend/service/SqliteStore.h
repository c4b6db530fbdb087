#pragma once
// The default store: one SQLite file in WAL mode, with an in-process RankIndex per statistic
// rebuilt from the scores table when the file opens.
//
// Durability: every change is its own transaction, committed before the call returns. With
// `fullSync` off (the default) a commit survives the process being killed at any point (WAL
// with synchronous=NORMAL); with it on it also survives the machine losing power.
//
// Checkpoints (copying the WAL back into the file, with its fsync) run on a thread of their
// own once a second, so no request waits for one.
//
// One process owns the file: the index lives in that process, so two servers on one file would
// rank from stale indexes. Several servers use the PostgreSQL + Redis store instead.

#include "platform/backend/service/RankIndex.h"
#include "platform/backend/service/Store.h"

#include <filesystem>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

struct sqlite3;

namespace backend {

class SqliteStore final : public Store {
 public:
  // Opens (creating when missing) the file; ":memory:" keeps everything in memory. Throws
  // StoreError when the file cannot be opened or is not a store.
  explicit SqliteStore(const std::filesystem::path& file, bool fullSync = false);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::optional<Account> LoginDevice(const std::string& deviceKey, bool create) override;
  std::optional<Account> AccountByNumber(std::int64_t number) override;
  void AddTicket(const std::string& ticketHash, std::int64_t account, std::int64_t expiresAt) override;
  std::optional<std::int64_t> AccountOfTicket(const std::string& ticketHash, std::int64_t now) override;
  void PruneTickets(std::int64_t now) override;
  NameResult SetDisplayName(std::int64_t account, const std::string& name) override;
  std::int64_t SubmitScore(std::int64_t account, const std::string& statistic, std::int64_t value) override;
  std::optional<std::int64_t> ScoreOf(std::int64_t account, const std::string& statistic) override;
  Leaderboard Page(const std::string& statistic, std::int64_t start, int max) override;
  Leaderboard Around(const std::string& statistic, std::int64_t account, int max) override;
  std::int64_t BoardSize(const std::string& statistic) override;

  // Writes many scores in one transaction (used to fill large boards for benchmarks).
  void SubmitScores(const std::string& statistic, const std::vector<std::pair<std::int64_t, std::int64_t>>& scores);
  // Creates `count` accounts in one transaction, account n with the device id
  // "<devicePrefix><n>" and the display name "<namePrefix><n>"; answers their numbers.
  std::vector<std::int64_t> CreateAccounts(std::size_t count, const std::string& devicePrefix,
                                           const std::string& namePrefix);

 private:
  class Statement;
  class Used;
  void Exec(const char* sql);
  Used Use(const char* sql);
  Leaderboard Entries(const std::vector<std::pair<std::int64_t, std::int64_t>>& range, std::int64_t start);
  RankIndex& Index(const std::string& statistic);

  void Checkpoints();

  std::mutex m_Mutex;
  sqlite3* m_Db = nullptr;
  sqlite3* m_CheckpointDb = nullptr;  // none in memory
  std::thread m_Checkpointer;
  std::mutex m_StopMutex;
  std::condition_variable m_StopWake;
  bool m_Stopping = false;
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> m_Statements;
  std::map<std::string, RankIndex, std::less<>> m_Indexes;
  // Player ids and names of accounts pages showed lately (the top of a board is asked for
  // most), so a page needs no SQL for them; bounded, and kept right by SetDisplayName.
  struct Names {
    std::string playerId;
    std::optional<std::string> displayName;
  };
  std::unordered_map<std::int64_t, Names> m_Names;
};

}  // namespace backend
