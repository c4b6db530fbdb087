/*
 * Stores typed preferences as rows of one SQLite table, in a file or in memory. The getters and
 * setters of Prefs forward to a PrefsStore, which reads, writes and deletes rows through three
 * prepared statements. Its constructor settles where the data lives: a usable file is opened, a
 * corrupt one is moved aside and replaced, an unwritable one is copied into memory, and otherwise
 * an empty memory store takes over. Setters return nothing, so a failed write shows only in the
 * log and in the result of the Batch around it.
 */
#include "platform/engine/Prefs.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/detail/SqliteDb.h"

#include <fmt/chrono.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <system_error>

namespace engine {
namespace detail {

// The SQLite side of Prefs: schema, statements, transactions and the corrupt-file path.
class PrefsStore {
 public:
  explicit PrefsStore(std::filesystem::path file) : m_File(std::move(file)) { OpenOrRecover(); }
  ~PrefsStore() {
    // Fold the log into the file, so the next start replays nothing; another process that
    // still reads the log keeps it, and SQLite checkpoints once that one closes.
    if (m_Storage == Prefs::Storage::File || m_Storage == Prefs::Storage::Reset) {
      // The statements are replaced by empty ones first, since a TRUNCATE checkpoint cannot finish
      // while a reader still uses the log.
      m_Get = {};
      m_Set = {};
      m_Delete = {};
      m_Db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
  }

  // Looks a key up; on a hit calls read with the row and returns true.
  template <class F>
  bool Read(std::string_view key, F&& read) const {
    // Without a prepared statement every key counts as absent, so the getters give their defaults.
    if (!m_Get.Valid()) return false;
    m_Get.BindText(1, key);
    bool found = false;
    const int rc = m_Get.Step();
    if (rc == SQLITE_ROW) {
      found = true;
      // Column 0 is the type and column 1 the value, as in the SELECT. The callback has to take
      // what it needs here, because the row is gone after Reset.
      read(static_cast<Prefs::Type>(m_Get.ColumnInt(0)), m_Get);
    } else if (rc != SQLITE_DONE) {
      Log::Error("Preferences: could not read \"{0}\" from {1}: {2}", key, Where(), m_Db.LastError());
    }
    // A statement left on its row would keep a read transaction open.
    m_Get.Reset();
    return found;
  }

  template <class Bind>
  void Write(std::string_view key, Prefs::Type type, Bind&& bind) {
    if (!m_Set.Valid()) return Fail(fmt::format("could not write \"{0}\"", key));
    m_Set.BindText(1, key);
    m_Set.BindInt(2, static_cast<int>(type));
    // The caller binds parameter 3, the value. That column is declared without a type, so SQLite
    // keeps an integer, double or text as it was bound.
    bind(m_Set);
    const int rc = m_Set.Step();
    m_Set.Reset();
    if (rc != SQLITE_DONE) Fail(fmt::format("could not write \"{0}\"", key));
  }

  // Only the presence of a row counts, whatever its type, so a getter of another type may still
  // give its default for a key that exists.
  bool Has(std::string_view key) const { return Read(key, [](Prefs::Type, SqliteStatement&) {}); }

  void Delete(std::string_view key) {
    if (!m_Delete.Valid()) return Fail(fmt::format("could not delete \"{0}\"", key));
    m_Delete.BindText(1, key);
    const int rc = m_Delete.Step();
    m_Delete.Reset();
    if (rc != SQLITE_DONE) Fail(fmt::format("could not delete \"{0}\"", key));
  }

  void DeleteAll() {
    if (m_Db.Exec("DELETE FROM prefs") != SQLITE_OK) Fail("could not delete every key");
  }

  // Runs the writes in one transaction, so all of them are kept or none. Calls may nest: m_Depth
  // counts them, and only the outermost one begins, commits or rolls back. If an inner batch
  // returns false, m_BatchFailed makes the outer one roll back too, even when its own callback
  // returns true. Exceptions from the callback end here and count as failure.
  bool Batch(const std::function<bool()>& writes) {
    if (!m_Db.IsOpen()) return false;
    if (m_Depth > 0) {  // joins the open transaction
      ++m_Depth;
      bool ok = false;
      try {
        ok = writes();
      } catch (...) {
        ok = false;
      }
      --m_Depth;
      if (!ok) m_BatchFailed = true;
      // Also false when an earlier write of the same transaction failed, since the whole will be
      // rolled back.
      return ok && !m_BatchFailed;
    }
    // IMMEDIATE takes the write lock now, so a busy database is noticed before any of the writes
    // has run.
    if (m_Db.Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
      Log::Error("Preferences: could not start a transaction in {0}: {1}", Where(), m_Db.LastError());
      return false;
    }
    m_Depth = 1;
    m_BatchFailed = false;
    bool ok = false;
    try {
      ok = writes();
    } catch (...) {
      Log::Error("Preferences: a batch of writes to {0} failed; nothing of it was kept", Where());
      ok = false;
    }
    m_Depth = 0;
    if (ok && !m_BatchFailed && m_Db.Exec("COMMIT") == SQLITE_OK) return true;
    // With a good batch, only a failed COMMIT leads here.
    if (ok && !m_BatchFailed) Log::Error("Preferences: could not commit to {0}: {1}", Where(), m_Db.LastError());
    // A COMMIT that fails as busy leaves the transaction open, so it needs the rollback as well.
    m_Db.Exec("ROLLBACK");
    return false;
  }

  const std::filesystem::path& File() const { return m_File; }
  Prefs::Storage Storage() const { return m_Storage; }

 private:
  // Marks an open batch as failed, because the callback cannot learn from a void setter that its
  // write was lost.
  void Fail(const std::string& what) {
    if (m_Depth > 0) m_BatchFailed = true;
    Log::Error("Preferences: {0} in {1}: {2}", what, Where(), m_Db.LastError());
  }

  std::string Where() const { return m_File.empty() ? std::string("memory") : m_File.string(); }

  // How an attempt to open the file ended.
  enum class Opened { Ok, Busy, ReadOnly, Corrupt, Failed };

  static Opened Classify(int rc) {
    // For example SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF = 5, which is SQLITE_BUSY.
    switch (rc & 0xFF) {  // the primary code of an extended one
      case SQLITE_OK: return Opened::Ok;
      case SQLITE_BUSY:
      case SQLITE_LOCKED: return Opened::Busy;
      case SQLITE_READONLY:
      case SQLITE_CANTOPEN:
      case SQLITE_PERM:
      // A file that cannot be opened for writing may still be readable, so these codes lead to the
      // read-only copy.
      case SQLITE_AUTH: return Opened::ReadOnly;
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB: return Opened::Corrupt;
      default: return Opened::Failed;
    }
  }

  // Only Corrupt leaves the switch and reaches MoveAside. A busy or unwritable file may hold good
  // data and must stay where it is.
  void OpenOrRecover() {
    if (m_File.empty()) {
      if (!TryOpenMemory()) Log::Error("Preferences: could not open an in-memory store");
      return;
    }
    std::error_code ec;
    // The error is not checked: if the directory is missing, opening the file fails below and
    // gives the reason.
    std::filesystem::create_directories(m_File.parent_path(), ec);
    std::string fault;
    switch (TryOpenWaiting(&fault)) {
      case Opened::Ok: m_Storage = Prefs::Storage::File; return;
      case Opened::Corrupt: break;
      case Opened::ReadOnly:
        if (OpenReadOnlyCopy()) {
          Log::Warning("Preferences file {0} cannot be written ({1}); using its preferences, but nothing will be saved",
                       m_File.string(), fault);
          m_Storage = Prefs::Storage::ReadOnly;
          // Cleared after the warning, which still needs the name. From here on File() is empty
          // and Where() says "memory".
          m_File.clear();
          return;
        }
        return MemoryOnly(fault);
      case Opened::Busy:
      case Opened::Failed: return MemoryOnly(fault);
    }
    Log::Error("Preferences file {0} is corrupt ({1}); starting from defaults", m_File.string(), fault);
    m_Db.Close();
    if (MoveAside()) {
      // The old file is out of the way, so this creates an empty one under the same name.
      if (TryOpenWaiting(&fault) == Opened::Ok) {
        m_Storage = Prefs::Storage::Reset;
        return;
      }
      Log::Error("Preferences: could not create a fresh file {0} ({1})", m_File.string(), fault);
    }
    MemoryOnly(fault);
  }

  void MemoryOnly(const std::string& fault) {
    Log::Warning("Preferences file {0} cannot be used ({1}); keeping this run's preferences in memory only; "
                 "nothing will be saved",
                 m_File.string(), fault);
    m_File.clear();
    m_Storage = Prefs::Storage::MemoryOnly;
    TryOpenMemory();
  }

  // Opens, checks and prepares the file; says how it went, with the reason when it failed.
  Opened TryOpen(std::string* fault) {
    auto failed = [&](int rc, const std::string& why) {
      if (fault) *fault = why;
      m_Db.Close();
      // A failure that comes with SQLITE_OK as its code becomes Failed, so it cannot pass for a
      // successful open.
      return Classify(rc) == Opened::Ok ? Opened::Failed : Classify(rc);
    };
    const int rc = m_Db.Open(m_File.string());
    if (rc != SQLITE_OK) return failed(rc, sqlite3_errstr(rc));
    sqlite3_busy_timeout(m_Db.Handle(), Prefs::kBusyTimeoutMs);
    // SQLite may open a write-protected file read-only and still report success, so this has to be
    // asked for.
    if (sqlite3_db_readonly(m_Db.Handle(), "main") == 1) return failed(SQLITE_READONLY, "the file is read-only");
    // A busy answer here has already waited out the time-out.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                               "PRAGMA wal_autocheckpoint=100", "PRAGMA journal_size_limit=1048576"})
      if (m_Db.Exec(pragma) != SQLITE_OK) return failed(m_Db.LastErrorCode(), m_Db.LastError());
    // A code other than SQLITE_CORRUPT, such as busy, keeps its own class, so a check that was
    // only interrupted does not get the file moved aside.
    if (const int check = QuickCheck(); check != SQLITE_OK)
      return failed(check, check == SQLITE_CORRUPT ? std::string("integrity check failed") : m_Db.LastError());
    if (!Prepare()) return failed(m_Db.LastErrorCode(), m_Db.LastError());
    return Opened::Ok;
  }

  // TryOpen, again while the file is busy, up to the busy time-out: switching a new file to WAL
  // needs a moment alone with it, and SQLite answers busy there at once rather than wait, as a
  // wait could deadlock with a reader that wants to write too.
  Opened TryOpenWaiting(std::string* fault) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Prefs::kBusyTimeoutMs);
    Opened result = TryOpen(fault);
    for (int n = 1; result == Opened::Busy && std::chrono::steady_clock::now() < until; ++n) {
      // Sleeps 5, 10, 15 ms and so on, and 50 ms from the tenth round. The deadline is tested
      // between attempts, so one that began in time may end after it.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5 * n, 50)));
      result = TryOpen(fault);
    }
    return result;
  }

  bool TryOpenMemory() {
    if (m_Db.Open(":memory:") != SQLITE_OK) return false;
    if (Prepare()) return true;
    m_Db.Close();
    return false;
  }

  // The file's values copied into memory, read without writing anything next to the file.
  bool OpenReadOnlyCopy() {
    SqliteDb file;
    bool read = false;
    // The second round, with immutable set, runs only if the first could not open, copy or verify
    // the file.
    for (const bool immutable : {false, true}) {
      if (file.OpenReadOnly(m_File.string(), immutable) != SQLITE_OK) continue;
      sqlite3_busy_timeout(file.Handle(), Prefs::kBusyTimeoutMs);
      // QuickCheck looks at m_Db, so it is the copy in memory that gets verified.
      if (m_Db.Open(":memory:") == SQLITE_OK && file.CopyInto(m_Db) == SQLITE_OK && QuickCheck() == SQLITE_OK) {
        read = true;
        break;
      }
      // Drops a partial copy before the next round.
      m_Db.Close();
    }
    if (!read || !Prepare()) {
      m_Db.Close();
      return false;
    }
    return true;
  }

  // The table must exist before the statements are compiled against it. Parameters ?1 to ?3 are
  // the indexes that Read, Write and Delete bind.
  bool Prepare() {
    if (m_Db.Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                  "type INTEGER NOT NULL, value)") != SQLITE_OK)
      return false;
    m_Get = m_Db.Prepare("SELECT type, value FROM prefs WHERE key = ?1");
    // The key is the primary key, so writing it again replaces type and value together, and a key
    // may change its type.
    m_Set = m_Db.Prepare("INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    m_Delete = m_Db.Prepare("DELETE FROM prefs WHERE key = ?1");
    return m_Get.Valid() && m_Set.Valid() && m_Delete.Valid();
  }

  // SQLITE_OK, SQLITE_CORRUPT when the check finds damage, or the code that stopped it (busy).
  int QuickCheck() {
    SqliteStatement check = m_Db.Prepare("PRAGMA quick_check");
    if (!check.Valid()) return m_Db.LastErrorCode();
    const int rc = check.Step();
    // A sound database answers with the single row "ok"; other text describes damage.
    if (rc == SQLITE_ROW) return check.ColumnText(0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    return rc == SQLITE_DONE ? SQLITE_CORRUPT : m_Db.LastErrorCode();
  }

  // Renames the file (and its journal side files) to <name>.corrupt-<UTC time>[-n].
  bool MoveAside() {
    const std::time_t now = std::time(nullptr);
    const std::string stamp = fmt::format("{:%Y%m%d-%H%M%S}", fmt::gmtime(now));
    std::filesystem::path target;
    for (int n = 0; n < 1000; ++n) {
      // Tries the bare stamp, then "-1", "-2" and so on, because on POSIX a rename would replace a
      // file kept earlier in the same second.
      target = m_File.string() + ".corrupt-" + stamp + (n ? fmt::format("-{}", n) : "");
      if (!std::filesystem::exists(target)) break;
    }
    std::error_code ec;
    std::filesystem::rename(m_File, target, ec);
    // An error matters only if the file is still there; if another process has moved it, the name
    // is free.
    if (ec && std::filesystem::exists(m_File)) {
      Log::Error("Preferences: could not move {0} aside: {1}", m_File.string(), ec.message());
      return false;
    }
    // The side files must go along: SQLite finds them by name and would otherwise match the old
    // log with the new file.
    for (const char* side : {"-wal", "-shm"}) {
      const std::filesystem::path from = m_File.string() + side;
      if (std::filesystem::exists(from)) std::filesystem::rename(from, target.string() + side, ec);
    }
    Log::Error("Preferences: the old file was kept as {0}", target.string());
    return true;
  }

  std::filesystem::path m_File;
  // Declared before the statements, since members are destroyed in reverse order and the
  // statements must go before their connection.
  SqliteDb m_Db;
  // Mutable because the const Read binds, steps and resets it.
  mutable SqliteStatement m_Get;
  SqliteStatement m_Set;
  SqliteStatement m_Delete;
  int m_Depth = 0;
  // Cleared only when an outermost Batch begins, so one failure marks the whole transaction.
  bool m_BatchFailed = false;
  Prefs::Storage m_Storage = Prefs::Storage::Memory;
};

}  // namespace detail

namespace {

const char* TypeName(Prefs::Type type) {
  switch (type) {
    case Prefs::Type::Int: return "int";
    case Prefs::Type::Float: return "float";
    case Prefs::Type::String: return "string";
  }
  // The type is cast from an integer in the file, so it can lie outside the enum.
  return "unknown";
}

void WrongType(std::string_view key, Prefs::Type stored, Prefs::Type wanted) {
  Log::Warning("Preference \"{0}\" is stored as {1} but was read as {2}; using the default", key,
               TypeName(stored), TypeName(wanted));
}

// The name becomes part of a file name. Without '/' and '.' it cannot lead out of the directory:
// "../x" is refused.
bool ValidProfile(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

Prefs::Prefs() : m_Store(std::make_unique<detail::PrefsStore>(std::filesystem::path())) {}

Prefs::Prefs(const std::filesystem::path& file) : m_Store(std::make_unique<detail::PrefsStore>(file)) {}

// Defined here because unique_ptr needs the complete PrefsStore to delete it.
Prefs::~Prefs() = default;

std::filesystem::path Prefs::ProfilePath(std::string_view profile) {
  std::string name(profile);
  if (!ValidProfile(name)) {
    Log::Error("Preferences: \"{0}\" is not a valid profile name (letters, digits, '-' and '_'); using \"default\"",
               profile);
    name = "default";
  }
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory standard asks. With only HOME
  // set, profile "test" gives .local/share/countersteer/test.db below it.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::current_path();
  }
  return base / "countersteer" / (name + ".db");
}

std::unique_ptr<Prefs> Prefs::ForProfile(std::string_view profile) {
  return std::make_unique<Prefs>(ProfilePath(profile));
}

Prefs& Prefs::Current() { return Context().Get<Prefs>(); }

// The default stands unless a row of the right type is found; a wrong type is never converted,
// only warned about.
int Prefs::GetInt(std::string_view key, int defaultValue) const {
  int value = defaultValue;
  m_Store->Read(key, [&](Type type, detail::SqliteStatement& row) {
    if (type == Type::Int) value = static_cast<int>(row.ColumnInt64(1));
    else WrongType(key, type, Type::Int);
  });
  return value;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  float value = defaultValue;
  m_Store->Read(key, [&](Type type, detail::SqliteStatement& row) {
    // Every float fits a double exactly, so a finite value comes back as it was set.
    if (type == Type::Float) value = static_cast<float>(row.ColumnDouble(1));
    else WrongType(key, type, Type::Float);
  });
  return value;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string value(defaultValue);
  m_Store->Read(key, [&](Type type, detail::SqliteStatement& row) {
    if (type == Type::String) value = row.ColumnText(1);
    else WrongType(key, type, Type::String);
  });
  return value;
}

void Prefs::SetInt(std::string_view key, int value) {
  m_Store->Write(key, Type::Int, [&](detail::SqliteStatement& s) { s.BindInt(3, value); });
  if (afterWrite) afterWrite(key);
}

void Prefs::SetFloat(std::string_view key, float value) {
  m_Store->Write(key, Type::Float, [&](detail::SqliteStatement& s) { s.BindDouble(3, value); });
  if (afterWrite) afterWrite(key);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  m_Store->Write(key, Type::String, [&](detail::SqliteStatement& s) { s.BindText(3, value); });
  if (afterWrite) afterWrite(key);
}

bool Prefs::HasKey(std::string_view key) const { return m_Store->Has(key); }

void Prefs::DeleteKey(std::string_view key) { m_Store->Delete(key); }

void Prefs::DeleteAll() { m_Store->DeleteAll(); }

bool Prefs::Batch(const std::function<bool()>& writes) { return m_Store->Batch(writes); }

const std::filesystem::path& Prefs::File() const { return m_Store->File(); }

Prefs::Storage Prefs::Status() const { return m_Store->Storage(); }

const char* Prefs::StorageName(Storage storage) {
  switch (storage) {
    case Storage::Memory: return "memory";
    case Storage::File: return "file";
    case Storage::Reset: return "reset";
    case Storage::ReadOnly: return "read-only";
    case Storage::MemoryOnly: return "memory-only";
  }
  return "memory";
}

}  // namespace engine
