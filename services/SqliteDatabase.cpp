/*
 * Wraps SQLite's C interface so that statements clean up after themselves and failures to open,
 * compile or run SQL become SqliteError. SqliteDatabase hands out statements from a cache keyed by
 * SQL text, and a flag in each cache entry tells whether its statement is lent out. A lent
 * statement must end before the database does, as it points into that cache. SqliteTransaction
 * brackets several statements and rolls back unless commit() succeeded.
 */
#include "services/SqliteDatabase.h"

#include <sqlite3.h>

namespace openride::services {

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) !=
      SQLITE_OK)
    throw SqliteError(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
}

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* kept, bool* inUse)
    : db_(db), statement_(kept), inUse_(inUse) {
  *inUse_ = true;
}

SqliteStatement::~SqliteStatement() {
  // Without a flag the statement was compiled for this object alone and is finalized here; a kept
  // one belongs to the database and is handed back.
  if (!inUse_) {
    sqlite3_finalize(statement_);
    return;
  }
  // Reset at once, so a half-read statement holds no read snapshot open.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  *inUse_ = false;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be a temporary that
  // is gone before step().
  sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const std::vector<std::uint8_t>& value) {
  sqlite3_bind_blob(statement_, index, value.data(), static_cast<int>(value.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  sqlite3_bind_null(statement_, index);
  return *this;
}

bool SqliteStatement::step() {
  int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqliteError(std::string("sqlite step: ") + sqlite3_errmsg(db_));
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
  const unsigned char* p = sqlite3_column_text(statement_, column);
  // The byte count is used rather than a terminator, so text with embedded zero bytes survives.
  // NULL comes back as an empty string; isNull() tells the two apart.
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
           : std::string();
}

std::vector<std::uint8_t> SqliteStatement::blob(int column) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  int n = sqlite3_column_bytes(statement_, column);
  // SQLite returns a null pointer for an empty blob as well as for NULL, and both become an empty
  // vector.
  return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

bool SqliteStatement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

SqliteDatabase::SqliteDatabase(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // message is copied first because closing frees it.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("cannot open " + path + ": " + message);
  }
  // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 5000);
}

SqliteDatabase::~SqliteDatabase() {
  // Kept statements go first, since sqlite3_close refuses a connection that still has unfinalized
  // ones.
  for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.statement);
  sqlite3_close(db_);
}

// Listing queries vary with their filters; past this many texts the rare
// ones are compiled per call rather than kept forever.
constexpr std::size_t kMostKeptStatements = 256;

SqliteStatement SqliteDatabase::prepare(const std::string& sql) {
  auto it = kept_.find(sql);
  if (it == kept_.end()) {
    if (kept_.size() >= kMostKeptStatements) return SqliteStatement(db_, sql);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK)
      throw SqliteError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    it = kept_.emplace(sql, Kept{statement, false}).first;
  }
  // Sharing a statement that is half read would disturb its reader's position, so a nested use of
  // the same text gets its own.
  if (it->second.inUse) return SqliteStatement(db_, sql);
  // The flag's address stays valid while other texts are added, because an unordered_map does not
  // move its elements when it grows.
  return SqliteStatement(db_, it->second.statement, &it->second.inUse);
}

void SqliteDatabase::execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw SqliteError("sqlite: " + message);
  }
}

int SqliteDatabase::changes() const { return sqlite3_changes(db_); }

// IMMEDIATE takes the write lock at the start, so a transaction that reads and then writes cannot
// fail midway upgrading its lock.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  if (!done_) {
    // A destructor that throws while another exception is unwinding would terminate the process,
    // so a failed rollback is swallowed.
    try {
      db_.execute("ROLLBACK");
    } catch (const SqliteError&) {
    }
  }
}

void SqliteTransaction::commit() {
  db_.execute("COMMIT");
  // Set after COMMIT has succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace openride::services
