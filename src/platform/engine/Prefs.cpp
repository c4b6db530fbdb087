#include "platform/engine/Prefs.h"

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/detail/SqliteDb.h"

#include <fmt/chrono.h>

#include <cstdlib>
#include <ctime>
#include <system_error>

namespace engine {
namespace detail {

// The SQLite side of Prefs: schema, statements, transactions and the corrupt-file path.
class PrefsStore {
 public:
  explicit PrefsStore(std::filesystem::path file) : m_File(std::move(file)) { OpenOrRecover(); }

  // Looks a key up; on a hit calls read with the row and returns true.
  template <class F>
  bool Read(std::string_view key, F&& read) const {
    if (!m_Get.Valid()) return false;
    m_Get.BindText(1, key);
    bool found = false;
    const int rc = m_Get.Step();
    if (rc == SQLITE_ROW) {
      found = true;
      read(static_cast<Prefs::Type>(m_Get.ColumnInt(0)), m_Get);
    } else if (rc != SQLITE_DONE) {
      Log::Error("Preferences: could not read \"{0}\" from {1}: {2}", key, Where(), m_Db.LastError());
    }
    m_Get.Reset();
    return found;
  }

  template <class Bind>
  void Write(std::string_view key, Prefs::Type type, Bind&& bind) {
    if (!m_Set.Valid()) return Fail(fmt::format("could not write \"{0}\"", key));
    m_Set.BindText(1, key);
    m_Set.BindInt(2, static_cast<int>(type));
    bind(m_Set);
    const int rc = m_Set.Step();
    m_Set.Reset();
    if (rc != SQLITE_DONE) Fail(fmt::format("could not write \"{0}\"", key));
  }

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
      return ok && !m_BatchFailed;
    }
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
    if (ok && !m_BatchFailed) Log::Error("Preferences: could not commit to {0}: {1}", Where(), m_Db.LastError());
    m_Db.Exec("ROLLBACK");
    return false;
  }

  const std::filesystem::path& File() const { return m_File; }

 private:
  void Fail(const std::string& what) {
    if (m_Depth > 0) m_BatchFailed = true;
    Log::Error("Preferences: {0} in {1}: {2}", what, Where(), m_Db.LastError());
  }

  std::string Where() const { return m_File.empty() ? std::string("memory") : m_File.string(); }

  void OpenOrRecover() {
    if (m_File.empty()) {
      if (!TryOpen(":memory:")) Log::Error("Preferences: could not open an in-memory store");
      return;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_File.parent_path(), ec);
    std::string fault;
    if (TryOpen(m_File.string(), &fault)) return;

    Log::Error("Preferences file {0} is corrupt or unreadable ({1}); starting from defaults", m_File.string(), fault);
    m_Db.Close();
    if (MoveAside()) {
      if (TryOpen(m_File.string(), &fault)) return;
      Log::Error("Preferences: could not create a fresh file {0} ({1})", m_File.string(), fault);
    }
    Log::Error("Preferences: keeping this run's preferences in memory only; nothing will be saved");
    m_File.clear();
    TryOpen(":memory:");
  }

  // Opens, checks and prepares; false with the reason when the file cannot serve.
  bool TryOpen(const std::string& path, std::string* fault = nullptr) {
    auto reason = [&](const std::string& r) {
      if (fault) *fault = r;
      m_Db.Close();
      return false;
    };
    const int rc = m_Db.Open(path);
    if (rc != SQLITE_OK) return reason(sqlite3_errstr(rc));
    if (path != ":memory:") {
      if (m_Db.Exec("PRAGMA journal_mode=WAL") != SQLITE_OK) return reason(m_Db.LastError());
      if (m_Db.Exec("PRAGMA synchronous=FULL") != SQLITE_OK) return reason(m_Db.LastError());
      if (!QuickCheck()) return reason("integrity check failed");
    }
    if (m_Db.Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                  "type INTEGER NOT NULL, value)") != SQLITE_OK)
      return reason(m_Db.LastError());
    m_Get = m_Db.Prepare("SELECT type, value FROM prefs WHERE key = ?1");
    m_Set = m_Db.Prepare("INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    m_Delete = m_Db.Prepare("DELETE FROM prefs WHERE key = ?1");
    if (!m_Get.Valid() || !m_Set.Valid() || !m_Delete.Valid()) return reason(m_Db.LastError());
    return true;
  }

  bool QuickCheck() {
    SqliteStatement check = m_Db.Prepare("PRAGMA quick_check");
    if (!check.Valid()) return false;
    return check.Step() == SQLITE_ROW && check.ColumnText(0) == "ok";
  }

  // Renames the file (and its journal side files) to <name>.corrupt-<UTC time>[-n].
  bool MoveAside() {
    const std::time_t now = std::time(nullptr);
    const std::string stamp = fmt::format("{:%Y%m%d-%H%M%S}", fmt::gmtime(now));
    std::filesystem::path target;
    for (int n = 0; n < 1000; ++n) {
      target = m_File.string() + ".corrupt-" + stamp + (n ? fmt::format("-{}", n) : "");
      if (!std::filesystem::exists(target)) break;
    }
    std::error_code ec;
    std::filesystem::rename(m_File, target, ec);
    if (ec && std::filesystem::exists(m_File)) {
      Log::Error("Preferences: could not move {0} aside: {1}", m_File.string(), ec.message());
      return false;
    }
    for (const char* side : {"-wal", "-shm"}) {
      const std::filesystem::path from = m_File.string() + side;
      if (std::filesystem::exists(from)) std::filesystem::rename(from, target.string() + side, ec);
    }
    Log::Error("Preferences: the old file was kept as {0}", target.string());
    return true;
  }

  std::filesystem::path m_File;
  SqliteDb m_Db;
  mutable SqliteStatement m_Get;
  SqliteStatement m_Set;
  SqliteStatement m_Delete;
  int m_Depth = 0;
  bool m_BatchFailed = false;
};

}  // namespace detail

namespace {

const char* TypeName(Prefs::Type type) {
  switch (type) {
    case Prefs::Type::Int: return "int";
    case Prefs::Type::Float: return "float";
    case Prefs::Type::String: return "string";
  }
  return "unknown";
}

void WrongType(std::string_view key, Prefs::Type stored, Prefs::Type wanted) {
  Log::Warning("Preference \"{0}\" is stored as {1} but was read as {2}; using the default", key,
               TypeName(stored), TypeName(wanted));
}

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

Prefs::~Prefs() = default;

std::filesystem::path Prefs::ProfilePath(std::string_view profile) {
  std::string name(profile);
  if (!ValidProfile(name)) {
    Log::Error("Preferences: \"{0}\" is not a valid profile name (letters, digits, '-' and '_'); using \"default\"",
               profile);
    name = "default";
  }
  std::filesystem::path base;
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
}

void Prefs::SetFloat(std::string_view key, float value) {
  m_Store->Write(key, Type::Float, [&](detail::SqliteStatement& s) { s.BindDouble(3, value); });
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  m_Store->Write(key, Type::String, [&](detail::SqliteStatement& s) { s.BindText(3, value); });
}

bool Prefs::HasKey(std::string_view key) const { return m_Store->Has(key); }

void Prefs::DeleteKey(std::string_view key) { m_Store->Delete(key); }

void Prefs::DeleteAll() { m_Store->DeleteAll(); }

bool Prefs::Batch(const std::function<bool()>& writes) { return m_Store->Batch(writes); }

const std::filesystem::path& Prefs::File() const { return m_Store->File(); }

}  // namespace engine
