/*
 * Keeps accounts, tickets and scores in SQLite and answers ranking questions from in-memory
 * indexes that mirror the scores table. The store's calls take m_Mutex, fetch a cached prepared
 * statement through Use, bind and step it, and let the Used guard reset it; the private helpers
 * expect that lock to be held already. Score writes reach the database before the index, so a
 * failed write leaves the ranking as it was. Pages take their order from the index and their names
 * from m_Names or, on a miss, from the accounts table. A second connection checkpoints the WAL on
 * its own thread.
 */
#include "platform/backend/service/SqliteStore.h"

#include "platform/backend/service/DisplayName.h"
#include "platform/backend/service/Secrets.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

namespace backend {

// A prepared statement, reset after each use.
class SqliteStore::Statement {
 public:
  // When preparing fails, SQLite leaves m_Stmt null, so nothing leaks although the destructor of a
  // throwing constructor does not run.
  Statement(sqlite3* db, const char* sql) : m_Db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_Stmt, nullptr) != SQLITE_OK)
      throw StoreError(std::string("cannot prepare: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(m_Stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, while the column readers below count from 0.
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(m_Stmt, i, v);
    return *this;
  }
  Statement& Bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so a temporary such as
    // NameKey(name) may be gone by the time Step runs.
    sqlite3_bind_text(m_Stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row; throws on failure. A constraint failure answers false and sets
  // `constraint`.
  bool Step(bool* constraint = nullptr) {
    const int rc = sqlite3_step(m_Stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The low byte of a result code is its primary code, so this also matches extended codes:
    // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
    if (constraint && (rc & 0xFF) == SQLITE_CONSTRAINT) {
      *constraint = true;
      return false;
    }
    throw StoreError(std::string("store: ") + sqlite3_errmsg(m_Db));
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(m_Stmt, col); }
  bool IsNull(int col) const { return sqlite3_column_type(m_Stmt, col) == SQLITE_NULL; }
  std::string Text(int col) const {
    // The text is fetched before its byte count because fetching may convert the value, and the
    // count must describe the converted form. SQL NULL comes back as an empty string, so callers
    // that must tell the two apart ask IsNull first.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_Stmt, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_Stmt, col))) : std::string();
  }
  void Reset() {
    sqlite3_reset(m_Stmt);
    // sqlite3_reset keeps the bound values, so they are cleared separately.
    sqlite3_clear_bindings(m_Stmt);
  }

 private:
  sqlite3* m_Db;
  sqlite3_stmt* m_Stmt = nullptr;
};

namespace {

// `id` is an alias of the rowid, which is why sqlite3_last_insert_rowid gives the account number.
// UNIQUE treats NULLs as distinct, so many accounts can have no name_key, while two equal keys
// clash.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL UNIQUE,
  device_key TEXT NOT NULL UNIQUE,
  display_name TEXT,
  name_key TEXT UNIQUE,
  created INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE IF NOT EXISTS tickets (
  hash TEXT PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(id),
  expires INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS scores (
  statistic TEXT NOT NULL,
  account INTEGER NOT NULL REFERENCES accounts(id),
  value INTEGER NOT NULL,
  PRIMARY KEY (statistic, account)
) WITHOUT ROWID;
)sql";

}  // namespace
}  // namespace backend

namespace backend {

SqliteStore::SqliteStore(const std::filesystem::path& file, bool fullSync) {
  // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so calls on m_Db have to
  // be serialised by m_Mutex.
  if (sqlite3_open_v2(file.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open normally still yields a handle, which holds the message and has to be closed;
    // the message is copied before that.
    const std::string why = m_Db ? sqlite3_errmsg(m_Db) : "out of memory";
    sqlite3_close(m_Db);
    throw StoreError("cannot open " + file.string() + ": " + why);
  }
  try {
    sqlite3_busy_timeout(m_Db, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
    Exec("PRAGMA mmap_size=268435456");  // reads map the file instead of copying its pages
    Exec(kSchema);
    // A second connection to ":memory:" would open a separate, empty database, so a store in
    // memory gets no checkpoint connection. For a file, automatic checkpoints are switched off so
    // that commits on m_Db do not run them.
    if (file != ":memory:") {
      Exec("PRAGMA wal_autocheckpoint=0");
      if (sqlite3_open_v2(file.c_str(), &m_CheckpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK)
        throw StoreError("cannot open " + file.string() + " for checkpoints");
      sqlite3_busy_timeout(m_CheckpointDb, 1000);
    }
    Statement all(m_Db, "SELECT statistic, account, value FROM scores");
    while (all.Step()) m_Indexes[all.Text(0)].Set(all.Int(1), all.Int(2));
  } catch (...) {
    // Statements go before their connection: sqlite3_close refuses with SQLITE_BUSY while any
    // remain. Unwinding has already finalised `all`, and closing a null connection does nothing.
    m_Statements.clear();
    sqlite3_close(m_CheckpointDb);
    sqlite3_close(m_Db);
    throw;
  }
  // Started after the try block, so no failure handled there can meet a running thread that still
  // uses m_CheckpointDb.
  if (m_CheckpointDb) m_Checkpointer = std::thread([this] { Checkpoints(); });
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(m_StopMutex);
    m_Stopping = true;
  }
  m_StopWake.notify_all();
  // The thread must be gone before its connection is closed. If a checkpoint is under way, the
  // join waits for it to finish.
  if (m_Checkpointer.joinable()) m_Checkpointer.join();
  sqlite3_close(m_CheckpointDb);
  m_Statements.clear();
  sqlite3_close(m_Db);  // the last connection to close checkpoints what is left
}

void SqliteStore::Checkpoints() {
  std::unique_lock lock(m_StopMutex);
  // The wait ends with true as soon as m_Stopping is set, which ends the loop; a timeout after one
  // second gives false and runs a checkpoint. The flag is tested before sleeping, so a stop
  // requested during a checkpoint is not missed.
  while (!m_StopWake.wait_for(lock, std::chrono::seconds(1), [&] { return m_Stopping; })) {
    lock.unlock();
    // Passive: copies what no reader needs, never waits for or blocks the writer.
    sqlite3_wal_checkpoint_v2(m_CheckpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

void SqliteStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(m_Db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message ? message : "unknown failure";
    sqlite3_free(message);
    throw StoreError("store: " + why);
  }
}

// A prepared statement in use: reset when the scope ends, however it ends.
class SqliteStore::Used {
 public:
  explicit Used(Statement& statement) : m_Statement(statement) {}
  ~Used() { m_Statement.Reset(); }
  Used(const Used&) = delete;
  Used& operator=(const Used&) = delete;
  Statement* operator->() { return &m_Statement; }

 private:
  // Stays valid while m_Statements grows, because the map owns each statement through a
  // unique_ptr.
  Statement& m_Statement;
};

// Prepares a statement on first use and finds it by its SQL text afterwards. Equal text means the
// same statement with the same bindings, so two Used guards for one text must not be alive at
// once.
SqliteStore::Used SqliteStore::Use(const char* sql) {
  auto it = m_Statements.find(std::string_view(sql));
  if (it == m_Statements.end()) it = m_Statements.emplace(sql, std::make_unique<Statement>(m_Db, sql)).first;
  return Used(*it->second);
}

// Creates an empty index for a statistic not seen before, so reads need no special case for it.
// References stay valid when other statistics are added, since std::map does not move its
// elements.
RankIndex& SqliteStore::Index(const std::string& statistic) {
  auto it = m_Indexes.find(statistic);
  if (it == m_Indexes.end()) it = m_Indexes.emplace(statistic, RankIndex{}).first;
  return it->second;
}

namespace {

// A transaction that rolls back unless committed.
class Transaction {
 public:
  // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here rather than at a
  // later write.
  Transaction(sqlite3* db, const char* begin = "BEGIN IMMEDIATE") : m_Db(db) {
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw StoreError(std::string("store: ") + sqlite3_errmsg(db));
  }
  ~Transaction() {
    if (!m_Done) sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    if (sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw StoreError(std::string("store: ") + sqlite3_errmsg(m_Db));
    // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
    m_Done = true;
  }

 private:
  sqlite3* m_Db;
  bool m_Done = false;
};

}  // namespace

// Looks the device up first and opens a transaction only when an account has to be made. With
// `create` false an unknown device gives nullopt and writes nothing.
std::optional<Account> SqliteStore::LoginDevice(const std::string& deviceKey, bool create) {
  std::lock_guard lock(m_Mutex);
  {
    Used find = Use("SELECT id, player_id, display_name FROM accounts WHERE device_key = ?");
    find->Bind(1, deviceKey);
    if (find->Step())
      return Account{find->Int(0), find->Text(1),
                     find->IsNull(2) ? std::nullopt : std::optional<std::string>(find->Text(2)), false};
  }
  if (!create) return std::nullopt;
  Transaction tx(m_Db);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string playerId = NewPlayerId();
    Used insert = Use("INSERT INTO accounts(player_id, device_key) VALUES(?, ?)");
    insert->Bind(1, playerId).Bind(2, deviceKey);
    bool clash = false;
    // A constraint failure undoes just this INSERT and leaves the transaction open, so the next
    // attempt runs inside the same one. After eight clashes the throw below rolls it back.
    insert->Step(&clash);
    if (clash) continue;  // a player id drawn twice: draw again
    const std::int64_t number = sqlite3_last_insert_rowid(m_Db);
    tx.Commit();
    return Account{number, playerId, std::nullopt, true};
  }
  throw StoreError("could not draw a free player id");
}

std::optional<Account> SqliteStore::AccountByNumber(std::int64_t number) {
  std::lock_guard lock(m_Mutex);
  Used find = Use("SELECT player_id, display_name FROM accounts WHERE id = ?");
  find->Bind(1, number);
  if (!find->Step()) return std::nullopt;
  return Account{number, find->Text(0), find->IsNull(1) ? std::nullopt : std::optional<std::string>(find->Text(1)),
                 false};
}

void SqliteStore::AddTicket(const std::string& ticketHash, std::int64_t account, std::int64_t expiresAt) {
  std::lock_guard lock(m_Mutex);
  Used insert = Use("INSERT OR REPLACE INTO tickets(hash, account, expires) VALUES(?, ?, ?)");
  insert->Bind(1, ticketHash).Bind(2, account).Bind(3, expiresAt);
  // With foreign keys on, a ticket for an account that does not exist fails here; no `constraint`
  // flag is passed, so Step throws.
  insert->Step();
}

std::optional<std::int64_t> SqliteStore::AccountOfTicket(const std::string& ticketHash, std::int64_t now) {
  std::lock_guard lock(m_Mutex);
  // The strict comparison matches the `<=` in PruneTickets: a ticket with expires 100 is found at
  // 99, and at 100 it is no longer found and may be deleted.
  Used find = Use("SELECT account FROM tickets WHERE hash = ? AND expires > ?");
  find->Bind(1, ticketHash).Bind(2, now);
  if (!find->Step()) return std::nullopt;
  return find->Int(0);
}

void SqliteStore::PruneTickets(std::int64_t now) {
  std::lock_guard lock(m_Mutex);
  Used prune = Use("DELETE FROM tickets WHERE expires <= ?");
  prune->Bind(1, now);
  prune->Step();
}

// Lets the UNIQUE name_key decide whether the name is free, so there is no separate lookup. An
// account may change to a name with its own current key, as its row does not clash with itself.
NameResult SqliteStore::SetDisplayName(std::int64_t account, const std::string& name) {
  std::lock_guard lock(m_Mutex);
  Used update = Use("UPDATE accounts SET display_name = ?, name_key = ? WHERE id = ?");
  update->Bind(1, name).Bind(2, NameKey(name)).Bind(3, account);
  bool taken = false;
  update->Step(&taken);
  if (taken) return NameResult::Taken;
  // An UPDATE that matches no row is not an error to SQLite, so a missing account shows up only in
  // the change count.
  if (sqlite3_changes(m_Db) == 0) throw StoreError("no such account");
  // A cached entry is changed only after the database accepted the name; accounts not cached are
  // read when a page needs them.
  if (auto it = m_Names.find(account); it != m_Names.end()) it->second.displayName = name;
  return NameResult::Set;
}

// The upsert keeps the larger value and returns it: with 90 stored, submitting 70 returns 90, and
// submitting 120 returns 120.
std::int64_t SqliteStore::SubmitScore(std::int64_t account, const std::string& statistic, std::int64_t value) {
  std::lock_guard lock(m_Mutex);
  Used upsert = Use("INSERT INTO scores(statistic, account, value) VALUES(?, ?, ?) "
              "ON CONFLICT(statistic, account) DO UPDATE SET value = max(value, excluded.value) RETURNING value");
  upsert->Bind(1, statistic).Bind(2, account).Bind(3, value);
  if (!upsert->Step()) throw StoreError("the score was not stored");
  const std::int64_t kept = upsert->Int(0);
  // The statement has to run to its end for its automatic transaction to commit; a failure there
  // throws before the index is touched.
  while (upsert->Step()) {
  }
  Index(statistic).Set(account, kept);
  return kept;
}

void SqliteStore::SubmitScores(const std::string& statistic,
                               const std::vector<std::pair<std::int64_t, std::int64_t>>& scores) {
  std::lock_guard lock(m_Mutex);
  // Declared before the loop's Used guards, so on a throw the statement is reset first and the
  // rollback follows.
  Transaction tx(m_Db);
  for (const auto& [account, value] : scores) {
    Used upsert = Use("INSERT INTO scores(statistic, account, value) VALUES(?, ?, ?) "
                "ON CONFLICT(statistic, account) DO UPDATE SET value = max(value, excluded.value)");
    upsert->Bind(1, statistic).Bind(2, account).Bind(3, value);
    upsert->Step();
  }
  tx.Commit();
  RankIndex& index = Index(statistic);
  for (const auto& [account, value] : scores)
    if (index.ValueOf(account).value_or(value) <= value) index.Set(account, value);
}

std::vector<std::int64_t> SqliteStore::CreateAccounts(std::size_t count, const std::string& devicePrefix,
                                                      const std::string& namePrefix) {
  std::lock_guard lock(m_Mutex);
  Transaction tx(m_Db);
  std::vector<std::int64_t> numbers;
  numbers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = namePrefix + std::to_string(i);
    Used insert = Use("INSERT INTO accounts(player_id, device_key, display_name, name_key) VALUES(?, ?, ?, ?)");
    insert->Bind(1, NewPlayerId()).Bind(2, DeviceKey(devicePrefix + std::to_string(i))).Bind(3, name).Bind(4, NameKey(name));
    // No clash is tolerated here: a repeated device key, name key or player id throws, and the
    // whole batch is rolled back.
    insert->Step();
    numbers.push_back(sqlite3_last_insert_rowid(m_Db));
  }
  tx.Commit();
  return numbers;
}

std::optional<std::int64_t> SqliteStore::ScoreOf(std::int64_t account, const std::string& statistic) {
  std::lock_guard lock(m_Mutex);
  return Index(statistic).ValueOf(account);
}

// Turns (account, value) pairs from an index into entries, filling m_Names on the way. The caller
// holds m_Mutex.
Leaderboard SqliteStore::Entries(const std::vector<std::pair<std::int64_t, std::int64_t>>& range, std::int64_t start) {
  constexpr std::size_t kMaxNames = 16384;
  Leaderboard out;
  out.reserve(range.size());
  for (const auto& [account, value] : range) {
    auto it = m_Names.find(account);
    if (it == m_Names.end()) {
      Used find = Use("SELECT player_id, display_name FROM accounts WHERE id = ?");
      find->Bind(1, account);
      if (!find->Step()) throw StoreError("a ranked account is missing");
      // The whole cache is dropped when full. Entries already in `out` are unaffected if they hold
      // copies, and `it` is set again by the emplace.
      if (m_Names.size() >= kMaxNames) m_Names.clear();
      it = m_Names
               .emplace(account, Names{find->Text(0), find->IsNull(1) ? std::nullopt
                                                                       : std::optional<std::string>(find->Text(1))})
               .first;
    }
    // The position follows from how many entries are already there: with start 10 the first gets
    // 10 and the second 11.
    out.push_back({start + static_cast<std::int64_t>(out.size()), it->second.playerId, it->second.displayName, value});
  }
  return out;
}

Leaderboard SqliteStore::Page(const std::string& statistic, std::int64_t start, int max) {
  std::lock_guard lock(m_Mutex);
  return Entries(Index(statistic).Range(start, max), start);
}

Leaderboard SqliteStore::Around(const std::string& statistic, std::int64_t account, int max) {
  std::lock_guard lock(m_Mutex);
  RankIndex& index = Index(statistic);
  const auto position = index.Position(account);
  if (!position) return {};
  // Position, size and range are read under one lock, so no score can move the player between
  // these steps.
  const std::int64_t start = AroundStart(*position, index.Size(), max);
  return Entries(index.Range(start, max), start);
}

std::int64_t SqliteStore::BoardSize(const std::string& statistic) {
  std::lock_guard lock(m_Mutex);
  return Index(statistic).Size();
}

}  // namespace backend
