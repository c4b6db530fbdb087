#pragma once
// A thin owner of one SQLite connection and its prepared statements, used by the stored
// preferences. Every value reaches SQL as a bound parameter; no text is ever spliced into a query.

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace engine::detail {

// One prepared statement; reset after every use so it can be run again.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool Valid() const { return m_Stmt != nullptr; }
  void BindText(int index, std::string_view text);
  void BindInt(int index, long long value);
  void BindDouble(int index, double value);
  // Runs one step: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  void Reset();

  int ColumnInt(int column) const;
  long long ColumnInt64(int column) const;
  double ColumnDouble(int column) const;
  std::string ColumnText(int column) const;
  int ColumnType(int column) const;

 private:
  sqlite3_stmt* m_Stmt = nullptr;
};

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Opens (creating if needed) the file, or an in-memory database for ":memory:".
  // Returns an SQLite result code; on failure the connection is closed.
  int Open(const std::string& path);
  // Opens the file for reading only; immutable: SQLite takes it as unchanging and needs no
  // side files (a folder where nothing can be created). Returns an SQLite result code.
  int OpenReadOnly(const std::string& path, bool immutable);
  // Copies the whole database into target (open); returns an SQLite result code.
  int CopyInto(SqliteDb& target);
  void Close();
  bool IsOpen() const { return m_Db != nullptr; }

  // Runs SQL without parameters (schema, pragmas, BEGIN/COMMIT); returns the result code.
  int Exec(const char* sql);
  SqliteStatement Prepare(std::string_view sql) const { return SqliteStatement(m_Db, sql); }
  std::string LastError() const;
  int LastErrorCode() const { return m_Db ? sqlite3_extended_errcode(m_Db) : SQLITE_MISUSE; }
  sqlite3* Handle() const { return m_Db; }

 private:
  sqlite3* m_Db = nullptr;
};

}  // namespace engine::detail
