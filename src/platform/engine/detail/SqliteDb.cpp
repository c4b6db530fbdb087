/*
 * Wraps SQLite's C handles in owning objects and reports failures as result codes. A SqliteDb
 * opens the connection, and statements prepared on it are bound, stepped, read by column and reset
 * before the next run. Connections are opened without SQLite's own mutex, so one connection and
 * its statements must not be used by two threads at once.
 */
#include "platform/engine/detail/SqliteDb.h"

#include <fmt/format.h>

#include <cctype>

#include <utility>

namespace engine::detail {

// A null db or SQL that fails to compile leaves m_Stmt null, which Valid() shows and Step()
// answers with SQLITE_MISUSE. Only the first statement in the text is compiled.
SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  if (db) sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_Stmt, nullptr);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_Stmt); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_Stmt(std::exchange(other.m_Stmt, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  // Without this test a self-move would finalize the very statement it is to keep.
  if (this != &other) {
    sqlite3_finalize(m_Stmt);
    m_Stmt = std::exchange(other.m_Stmt, nullptr);
  }
  return *this;
}

void SqliteStatement::BindText(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view need not live until Step.
  // Parameter indexes start at 1, column indexes at 0.
  sqlite3_bind_text(m_Stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
void SqliteStatement::BindInt(int index, long long value) { sqlite3_bind_int64(m_Stmt, index, value); }
void SqliteStatement::BindDouble(int index, double value) { sqlite3_bind_double(m_Stmt, index, value); }

int SqliteStatement::Step() { return m_Stmt ? sqlite3_step(m_Stmt) : SQLITE_MISUSE; }

void SqliteStatement::Reset() {
  if (!m_Stmt) return;
  sqlite3_reset(m_Stmt);
  // sqlite3_reset keeps the bound values; clearing them makes a parameter not bound again read as
  // NULL.
  sqlite3_clear_bindings(m_Stmt);
}

int SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int(m_Stmt, column); }
long long SqliteStatement::ColumnInt64(int column) const { return sqlite3_column_int64(m_Stmt, column); }
double SqliteStatement::ColumnDouble(int column) const { return sqlite3_column_double(m_Stmt, column); }
int SqliteStatement::ColumnType(int column) const { return sqlite3_column_type(m_Stmt, column); }

std::string SqliteStatement::ColumnText(int column) const {
  // The text is fetched before its size because this call may convert the value, and the size must
  // be that of the converted text. NULL gives an empty string.
  const unsigned char* text = sqlite3_column_text(m_Stmt, column);
  const int size = sqlite3_column_bytes(m_Stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

SqliteDb::~SqliteDb() { Close(); }

int SqliteDb::Open(const std::string& path) {
  Close();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &m_Db, flags, nullptr);
  // SQLite usually hands out a handle even when opening fails, and it must still be closed.
  if (rc != SQLITE_OK) Close();
  return rc;
}

int SqliteDb::OpenReadOnly(const std::string& path, bool immutable) {
  Close();
  // A URI names the file, so its characters are escaped as a URI needs.
  std::string uri = "file:";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    // An unescaped '?' or '#' would end the path early; "a #1.db" becomes "a%20%231.db".
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') uri += ch;
    else uri += fmt::format("%{:02X}", static_cast<unsigned>(c));
  }
  uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(uri.c_str(), &m_Db, flags, nullptr);
  if (rc != SQLITE_OK) Close();
  return rc;
}

int SqliteDb::CopyInto(SqliteDb& target) {
  if (!m_Db || !target.m_Db) return SQLITE_MISUSE;
  sqlite3_backup* backup = sqlite3_backup_init(target.m_Db, "main", m_Db, "main");
  if (!backup) return sqlite3_errcode(target.m_Db);
  const int step = sqlite3_backup_step(backup, -1);
  // Finish runs whatever the step returned, since it releases the backup. A busy or locked step
  // does not show in its result, so the step's own code is returned then.
  const int finish = sqlite3_backup_finish(backup);
  return step == SQLITE_DONE ? finish : step;
}

void SqliteDb::Close() {
  // With statements still alive, close_v2 puts off the real closing until the last is finalized,
  // so they may outlive this object.
  if (m_Db) sqlite3_close_v2(m_Db);
  m_Db = nullptr;
}

int SqliteDb::Exec(const char* sql) {
  return m_Db ? sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

std::string SqliteDb::LastError() const { return m_Db ? sqlite3_errmsg(m_Db) : "database is not open"; }

}  // namespace engine::detail
