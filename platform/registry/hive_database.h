// One open hive database (SQLite): the connection, its prepared statements and
// its transactions. Every SQLite failure is thrown as a HiveFailure carrying the
// registry error code it stands for. Not thread-safe: the hive cache
// (hive_cache.h) serialises all use of a connection.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zyvo/types.h"

namespace zyvo::registry {

struct HiveFailure {
  LONG error;
};

class HiveDatabase;

// A prepared statement in use: bindings and results for one execution; reset
// when it goes, so the cached statement is ready for the next use.
class Statement {
 public:
  Statement(HiveDatabase& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::u16string_view text);
  Statement& Bind(int index, const std::vector<BYTE>& blob);
  // True while there is a row to read; false when done.
  bool Step();
  // Runs a statement that yields no rows.
  void Run();

  std::int64_t Int(int column) const;
  std::u16string Text(int column) const;
  std::vector<BYTE> Blob(int column) const;

 private:
  HiveDatabase& db_;
  sqlite3_stmt* stmt_;
};

class HiveDatabase {
 public:
  // Opens the hive file. With a createMode (file permission bits), a missing
  // file is made first (its folder must exist); without, it gives null. The
  // busy timeout holds from the first statement on: even setting up the
  // connection waits while another process checkpoints or recovers the hive.
  static std::unique_ptr<HiveDatabase> Open(const std::string& path, unsigned createMode, int busyTimeoutMs);
  ~HiveDatabase();
  HiveDatabase(const HiveDatabase&) = delete;
  HiveDatabase& operator=(const HiveDatabase&) = delete;

  // Starts a transaction: a write takes the write lock at once (waiting up to
  // the busy timeout) and creates the tables when they are not there yet.
  void Begin(bool write, int busyTimeoutMs);
  void Commit();
  // Ends the transaction without its changes; never throws.
  void Rollback() noexcept;
  // False for a database without the registry's tables (a hive nothing was
  // written to yet): it holds no keys.
  bool hasSchema() const { return hasSchema_; }

  Statement Prepare(const char* sql);
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  int Changes() const { return sqlite3_changes(db_); }

  // Throws the HiveFailure for a SQLite result code that is not a success.
  void Check(int rc) const;

 private:
  explicit HiveDatabase(sqlite3* db) : db_(db) {}
  void Exec(const char* sql);
  bool TablesExist();

  sqlite3* db_;
  bool writing_ = false;
  bool hasSchema_ = false;
  bool schemaCreatedInTransaction_ = false;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// The registry error code for a SQLite result code; writing tells whether the
// failure happened while writing (an I/O failure then means "cannot write").
LONG RegistryErrorFor(int sqliteCode, int systemErrno, bool writing);

}  // namespace zyvo::registry
