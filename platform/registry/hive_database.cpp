#include "registry/hive_database.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

namespace zyvo::registry {
namespace {

// Keys form a tree below the implicit root key 0; names keep their case, the
// folded forms are what lookups and the unique constraints compare.
constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS reg_key("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS reg_value("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, folded)) WITHOUT ROWID;";

bool IsPermissionErrno(int error) { return error == EACCES || error == EPERM || error == EROFS; }

LONG ErrorForCreating(int error) { return IsPermissionErrno(error) ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE; }

void RemoveDatabaseFiles(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
}

// Makes a new hive in WAL mode with its tables under a temporary name; the
// open connection closes when the function ends.
void PrepareHiveFile(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTables, nullptr, nullptr, nullptr);
  const int error = db ? sqlite3_system_errno(db) : 0;
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
  if (rc != SQLITE_OK) throw HiveFailure{RegistryErrorFor(rc, error, true)};
}

// Puts a complete hive file at path unless one is there. Several processes
// may race to do it; the file each makes appears whole or not at all, and
// the first to arrive wins.
void CreateHiveFile(const std::string& path, unsigned mode) {
  static std::atomic<unsigned> counter{0};
  const std::string staging = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  const int fd = open(staging.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) throw HiveFailure{ErrorForCreating(errno)};
  close(fd);
  try {
    PrepareHiveFile(staging);
  } catch (const HiveFailure&) {
    RemoveDatabaseFiles(staging);
    throw;
  }
  const int linked = link(staging.c_str(), path.c_str());
  const int linkError = errno;
  RemoveDatabaseFiles(staging);
  if (linked != 0 && linkError != EEXIST) throw HiveFailure{ErrorForCreating(linkError)};
}

}  // namespace

LONG RegistryErrorFor(int sqliteCode, int systemErrno, bool writing) {
  switch (sqliteCode & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ERROR_BADDB;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
      return IsPermissionErrno(systemErrno) ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_FULL:
      return ERROR_CANTWRITE;
    case SQLITE_IOERR:
      if (IsPermissionErrno(systemErrno)) return ERROR_ACCESS_DENIED;
      return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

Statement::~Statement() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  db_.Check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::u16string_view text) {
  // A null pointer would bind SQL NULL; an empty name is an empty text.
  const char16_t* data = text.empty() ? u"" : text.data();
  db_.Check(sqlite3_bind_text16(stmt_, index, data, static_cast<int>(text.size() * sizeof(char16_t)),
                                SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::Bind(int index, const std::vector<BYTE>& blob) {
  if (blob.empty()) {
    db_.Check(sqlite3_bind_zeroblob(stmt_, index, 0));
  } else {
    db_.Check(sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT));
  }
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.Check(rc);
  return false;
}

void Statement::Run() {
  while (Step()) {
  }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::u16string Statement::Text(int column) const {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
  const int bytes = sqlite3_column_bytes16(stmt_, column);
  return text ? std::u16string(text, static_cast<std::size_t>(bytes) / sizeof(char16_t)) : std::u16string();
}

std::vector<BYTE> Statement::Blob(int column) const {
  const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
  const int bytes = sqlite3_column_bytes(stmt_, column);
  return data ? std::vector<BYTE>(data, data + bytes) : std::vector<BYTE>();
}

std::unique_ptr<HiveDatabase> HiveDatabase::Open(const std::string& path, unsigned createMode, int busyTimeoutMs) {
  if (createMode && access(path.c_str(), F_OK) != 0) CreateHiveFile(path, createMode);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const int error = db ? sqlite3_system_errno(db) : 0;
    sqlite3_close(db);
    if (rc == SQLITE_CANTOPEN && error == ENOENT) return nullptr;
    throw HiveFailure{RegistryErrorFor(rc, error, createMode != 0)};
  }
  std::unique_ptr<HiveDatabase> hive(new (std::nothrow) HiveDatabase(db));
  if (!hive) {
    sqlite3_close(db);  // the connection is not lost when memory runs out
    throw std::bad_alloc();
  }
  sqlite3_busy_timeout(db, busyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  // Keep the -wal and -shm files when the last connection closes, so that a
  // process that may only read the hive's folder can still open it.
  int persistWal = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
  // In WAL mode, NORMAL keeps every commit safe from process crashes.
  hive->Exec("PRAGMA synchronous=NORMAL");
  return hive;
}

HiveDatabase::~HiveDatabase() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void HiveDatabase::Check(int rc) const {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw HiveFailure{RegistryErrorFor(rc, sqlite3_system_errno(db_), writing_)};
}

void HiveDatabase::Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

Statement HiveDatabase::Prepare(const char* sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
    try {
      it = statements_.emplace(sql, stmt).first;
    } catch (const std::bad_alloc&) {
      sqlite3_finalize(stmt);  // a statement left unfinalized would keep the connection from closing
      throw;
    }
  }
  // it is the statement found or the one just added.
  // cppcheck-suppress derefInvalidIteratorRedundantCheck
  return Statement(*this, it->second);
}

bool HiveDatabase::TablesExist() {
  Statement count = Prepare(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('reg_key', 'reg_value')");
  return count.Step() && count.Int(0) == 2;
}

void HiveDatabase::Begin(bool write, int busyTimeoutMs) {
  writing_ = write;
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  // New hives are made in WAL mode with their tables; this is for an empty
  // file someone else put there. The mode cannot change inside a transaction.
  if (write && !hasSchema_) Exec("PRAGMA journal_mode=WAL");
  Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!hasSchema_) hasSchema_ = TablesExist();
  if (!hasSchema_ && write) {
    Exec(kCreateTables);
    hasSchema_ = true;
    schemaCreatedInTransaction_ = true;
  }
}

void HiveDatabase::Commit() {
  Exec("COMMIT");
  schemaCreatedInTransaction_ = false;
}

void HiveDatabase::Rollback() noexcept {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (schemaCreatedInTransaction_) hasSchema_ = false;
  schemaCreatedInTransaction_ = false;
}

}  // namespace zyvo::registry
