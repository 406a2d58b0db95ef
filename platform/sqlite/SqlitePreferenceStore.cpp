/*
 * Keeps typed preferences in an SQLite table, or in a memory store when no usable file can be had.
 * open() decides between the two once, and reads, writes and deletes then branch on whether db_ is
 * set. With a file, a getter reads its row through Lookup, while a setter binds the upsert
 * statement and hands it to write(). The prepared statements are shared between calls, so each of
 * these operations holds mutex_ from binding to reset.
 */
#include "platform/sqlite/SqlitePreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/log/Log.h"
#include "core/time/Result.h"

namespace openride {
namespace fs = std::filesystem;
namespace {

// The type column: which of the three kinds of value a key holds.
constexpr int kTypeInt = 1;
// The type numbers are stored in the file, so renumbering them would make existing rows fail the
// check in holds() and read as defaults.
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// "ORPF" in the file header's application id marks an OpenRide preferences file.
constexpr int kApplicationId = 0x4F525046;
// The header's user_version: the layout of the table below.
constexpr int kSchemaVersion = 1;
// 5 s: how long a call waits for another copy of the game that holds the file.
constexpr int kBusyTimeoutMs = 5000;

// The value column has no declared type, so SQLite converts nothing and keeps the storage class
// that was bound. holds() relies on this to tell an integer from a float or a text.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS preferences("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";
constexpr const char* kSelect = "SELECT type, value FROM preferences WHERE key = ?1";
// A key has one row whatever its type: storing a string under a key that held an int replaces type
// and value together.
constexpr const char* kUpsert = "INSERT OR REPLACE INTO preferences(key, type, value) VALUES(?1, ?2, ?3)";
constexpr const char* kDelete = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM preferences";

// Damaged is the one verdict that gets the file renamed; Unusable and Newer lead to the memory
// fallback.
enum class Verdict {
  Ok,
  Damaged,   // not a database, corrupt, or not ours: move it aside
  Unusable,  // cannot be opened or written now: leave it alone
  Newer,     // ours, from a newer version of the game: leave it alone
};

// Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, or
// 0x30B, and 0x0B is SQLITE_CORRUPT.
bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs one statement to its end, handing each row to onRow; SQLITE_DONE on success.
int query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  // SQLITE_OK from the prepare enters the loop and SQLITE_ROW keeps it going. After a failed
  // prepare the loop is skipped, its code is returned, and finalizing the null statement does
  // nothing.
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && onRow) onRow(statement);
  }
  sqlite3_finalize(statement);
  return rc;
}

// The value stays 0 when no row arrives, so a caller must see SQLITE_DONE in rc before believing a
// 0.
long long queryInt(sqlite3* db, const char* sql, int& rc) {
  long long value = 0;
  rc = query(db, sql, [&](sqlite3_stmt* s) { value = sqlite3_column_int64(s, 0); });
  return value;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? text : "";
}

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL.
  const char* bytes = text.data() ? text.data() : "";
  // The length is passed because a view need not end in a zero byte. SQLITE_STATIC means SQLite
  // makes no copy: the text must outlive the statement's use, until its bindings are cleared.
  return sqlite3_bind_text64(statement, index, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Renames the file (and the journal files beside it) to a free "damaged" name, which it gives back.
Result<std::string> moveAside(const std::string& path) {
  std::error_code ec;
  const std::string base = path + ".damaged-" + utcStamp();
  std::string aside = base;
  // The stamp is only precise to the second, so a second file moved within it gets "-2", the next
  // "-3". A free name matters because rename would replace an existing file.
  for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) return Result<std::string>::failure("prefs", ec.message());
  // A journal left beside a fresh file would be replayed into it: it goes with the file.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string side = path + suffix;
    if (!fs::exists(side, ec)) continue;
    // SQLite looks for a journal under the database's full name plus the suffix, so the suffix
    // follows the new name and the set still belongs together.
    fs::rename(side, aside + suffix, ec);
    if (ec) fs::remove(side, ec);
    if (ec) log::warn("prefs: cannot move or remove ", side, ": ", ec.message());
  }
  return aside;
}

void logMemoryFallback(const std::string& why) {
  log::error("prefs: ", why, "; preferences are kept in memory for this run and will not be saved");
}

}  // namespace

// Owns the connection and its four prepared statements. An open() that stops halfway leaves some
// of them null, which the destructor copes with because SQLite's finalize and close accept null.
struct SqlitePreferenceStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;

  ~Db() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (sqlite3_stmt* s : {select, upsert, remove, removeAll}) sqlite3_finalize(s);
    sqlite3_close(handle);
  }

  std::string error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

  Verdict fail(int rc, std::string& reason) const {
    // The message belongs to the latest call on the handle, so it is copied before another call
    // can replace it.
    reason = error();
    return isDamage(rc) ? Verdict::Damaged : Verdict::Unusable;
  }

  bool hasExpectedColumns() const {
    std::vector<std::string> names;
    int rc = query(handle, "SELECT name FROM pragma_table_info('preferences') ORDER BY cid",
                   [&](sqlite3_stmt* s) { names.push_back(columnText(s, 0)); });
    // Names and their order must both match. A missing table yields no rows and therefore fails
    // too.
    return rc == SQLITE_DONE && names == std::vector<std::string>{"key", "type", "value"};
  }

  // Opens the file, checks that it is a sound OpenRide preferences file (or a
  // new, empty one, which it sets up) and prepares the statements.
  Verdict open(const std::string& path, std::string& reason) {
    // NOMUTEX turns off SQLite's own lock on the connection; the store's mutex_ serialises its use
    // instead.
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc, reason);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);

    // SQLite opens files lazily, so a successful open proves little. This first query reads the
    // header, and a file that is no database shows up here as SQLITE_NOTADB.
    const long long objects = queryInt(handle, "SELECT count(*) FROM sqlite_master", rc);
    if (rc != SQLITE_DONE) return fail(rc, reason);
    std::string check;
    // A sound file gives the single row "ok"; otherwise each row describes a problem, and the
    // first is kept for the reason.
    rc = query(handle, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
      if (check.empty()) check = columnText(s, 0);
    });
    if (rc != SQLITE_DONE) return fail(rc, reason);
    if (check != "ok") {
      reason = "integrity check failed: " + check;
      return Verdict::Damaged;
    }
    const long long applicationId = queryInt(handle, "PRAGMA application_id", rc);
    if (rc != SQLITE_DONE) return fail(rc, reason);
    const long long version = queryInt(handle, "PRAGMA user_version", rc);
    if (rc != SQLITE_DONE) return fail(rc, reason);

    // A file just created reports zero for all three. Another program's database with an
    // application id of 0 still has objects in it, so it does not pass as new.
    const bool fresh = objects == 0 && applicationId == 0 && version == 0;
    if (!fresh && applicationId != kApplicationId) {
      reason = "wrong schema: an SQLite file that is not an OpenRide preferences file";
      return Verdict::Damaged;
    }
    // This comes before the column check because a newer layout may well have other columns, and
    // such a file must be left in place, not moved aside as damaged.
    if (!fresh && version > kSchemaVersion) {
      reason = log::concat("written by a newer version of the game (schema ", version, ", this one reads ",
                           kSchemaVersion, ")");
      return Verdict::Newer;
    }
    if (!fresh && (version != kSchemaVersion || !hasExpectedColumns())) {
      reason = "wrong schema: its preferences table has other columns";
      return Verdict::Damaged;
    }

    // A commit is durable once the log is synced: one sync per write.
    std::string mode;
    rc = query(handle, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) {
      mode = columnText(s, 0);
    });
    if (rc != SQLITE_DONE) return fail(rc, reason);
    if (mode != "wal") {
      log::warn("prefs: ", path, " cannot use a write-ahead log (journal mode ", mode,
                "); writes stay durable but are slower");
    }
    rc = query(handle, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_DONE) return fail(rc, reason);

    if (fresh) {
      // Table, id and version are set in one transaction, so a crash leaves either an empty file
      // or a complete one. IMMEDIATE takes the write lock at the start, and IF NOT EXISTS lets a
      // second copy that also saw an empty file run the same set-up harmlessly.
      const std::string setUp = log::concat("BEGIN IMMEDIATE; ", kCreateSchema, "; PRAGMA application_id=",
                                            kApplicationId, "; PRAGMA user_version=", kSchemaVersion, "; COMMIT");
      rc = sqlite3_exec(handle, setUp.c_str(), nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        // The reason is taken before the ROLLBACK, which would overwrite the connection's error
        // message.
        Verdict verdict = fail(rc, reason);
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return verdict;
      }
    }

    // Preparing a statement needs its table to exist, so this follows the set-up. The persistent
    // flag tells SQLite that the statements will be kept for long.
    for (auto [sql, statement] : {std::pair{kSelect, &select}, std::pair{kUpsert, &upsert},
                                  std::pair{kDelete, &remove}, std::pair{kDeleteAll, &removeAll}}) {
      rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
      if (rc != SQLITE_OK) return fail(rc, reason);
    }
    return Verdict::Ok;
  }
};

// One keyed read of the select statement, reset when it goes out of scope.
class SqlitePreferenceStore::Lookup {
 public:
  // The caller must hold mutex_ and have a db_, and only one Lookup may live at a time, since all
  // use the same statement. The key is bound without a copy and must outlive the object.
  Lookup(const SqlitePreferenceStore& store, std::string_view key) : row_(store.db_->select) {
    int rc = bindText(row_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(row_);
    found_ = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      log::error("prefs: cannot read \"", key, "\" from ", store.path_, ": ", store.db_->error(),
                 "; using the default");
    }
  }
  ~Lookup() {
    // The reset ends the read; a statement left on its row would keep a read transaction open.
    // Clearing then drops the pointer to the caller's key.
    sqlite3_reset(row_);
    sqlite3_clear_bindings(row_);
  }
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  bool found() const { return found_; }
  /// True when the key holds a value of `type` whose stored form is `columnType`.
  bool holds(int type, int columnType) const {
    // Both the type column and the real storage class must agree. A key written by setInt fails
    // here for getFloat, which then returns its default.
    return found_ && sqlite3_column_int(row_, 0) == type && sqlite3_column_type(row_, 1) == columnType;
  }
  sqlite3_stmt* row() const { return row_; }

 private:
  sqlite3_stmt* row_;
  bool found_ = false;
};

SqlitePreferenceStore::SqlitePreferenceStore() = default;
// Defined here, where Db is complete, because the unique_ptr member needs the full type to delete
// it.
SqlitePreferenceStore::~SqlitePreferenceStore() = default;

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(const std::string& folder) {
  // An early return hands back this store with db_ still null, which is what selects memory.
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
  if (folder.empty()) {
    logMemoryFallback("no data folder is known (set XDG_DATA_HOME or HOME, or name one in the settings)");
    return store;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    logMemoryFallback(log::concat("cannot create the data folder ", folder, ": ", ec.message()));
    return store;
  }
  const std::string path = (fs::path(folder) / kFileName).string();

  auto db = std::make_unique<Db>();
  std::string reason;
  Verdict verdict = db->open(path, reason);
  if (verdict == Verdict::Damaged) {
    db.reset();  // closed before it is renamed
    Result<std::string> aside = moveAside(path);
    if (!aside) {
      logMemoryFallback(log::concat("the preferences file ", path, " is damaged (", reason,
                                    ") and cannot be moved aside: ", aside.error().message));
      return store;
    }
    log::error("prefs: the preferences file ", path, " is damaged (", reason, "); moved it aside to ", aside.value(),
               " and starting from defaults");
    db = std::make_unique<Db>();
    // The retry happens once. If the fresh file fails as well, for whatever reason, the store
    // falls through to memory.
    verdict = db->open(path, reason);
  }
  if (verdict != Verdict::Ok) {
    logMemoryFallback(log::concat("cannot use the preferences file ", path, ": ", reason));
    return store;
  }
  store->db_ = std::move(db);
  store->path_ = path;
  log::info("prefs: using ", path);
  return store;
}

std::string SqlitePreferenceStore::defaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/openride";
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
    home = env;
  } else {
    passwd entry{};
    passwd* result = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir) {
      // pw_dir points into buffer, so the path is copied while buffer is still alive.
      home = result->pw_dir;
    }
  }
  if (home.empty()) return {};
  return home + "/.local/share/openride";
}

void SqlitePreferenceStore::write(sqlite3_stmt* statement, int rc, const char* what, std::string_view key) {
  // rc carries the first failed bind, if there was one. The statement is then not run, but the
  // failure is still logged and the statement still reset, so the next call can bind it again.
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    log::error("prefs: cannot ", what, " \"", key, "\" in ", path_, ": ", db_->error(), "; the change is lost");
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

int SqlitePreferenceStore::getInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.getInt(key, defaultValue);
  Lookup lookup(*this, key);
  if (!lookup.holds(kTypeInt, SQLITE_INTEGER)) return defaultValue;
  const sqlite3_int64 value = sqlite3_column_int64(lookup.row(), 1);
  // SQLite integers have 64 bits. A stored 3000000000 does not fit an int and gives the default,
  // not a truncated number.
  return value < INT_MIN || value > INT_MAX ? defaultValue : static_cast<int>(value);
}

void SqlitePreferenceStore::setInt(std::string_view key, int value) {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.setInt(key, value);
  int rc = bindText(db_->upsert, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(db_->upsert, 2, kTypeInt);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(db_->upsert, 3, value);
  write(db_->upsert, rc, "store", key);
}

float SqlitePreferenceStore::getFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.getFloat(key, defaultValue);
  Lookup lookup(*this, key);
  if (lookup.holds(kTypeFloat, SQLITE_FLOAT)) return static_cast<float>(sqlite3_column_double(lookup.row(), 1));
  // SQLite stores a NaN as NULL.
  if (lookup.holds(kTypeFloat, SQLITE_NULL)) return std::nanf("");
  return defaultValue;
}

void SqlitePreferenceStore::setFloat(std::string_view key, float value) {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.setFloat(key, value);
  int rc = bindText(db_->upsert, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(db_->upsert, 2, kTypeFloat);
  // Widening a float to double is exact, so getFloat's narrowing returns the same value.
  if (rc == SQLITE_OK) rc = sqlite3_bind_double(db_->upsert, 3, value);
  write(db_->upsert, rc, "store", key);
}

std::string SqlitePreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.getString(key, defaultValue);
  Lookup lookup(*this, key);
  if (!lookup.holds(kTypeString, SQLITE_TEXT)) return std::string(defaultValue);
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(lookup.row(), 1));
  // The byte count is asked for after the text, so it describes the form just returned. Using it
  // keeps zero bytes inside the string.
  const int size = sqlite3_column_bytes(lookup.row(), 1);
  return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.setString(key, value);
  int rc = bindText(db_->upsert, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(db_->upsert, 2, kTypeString);
  if (rc == SQLITE_OK) rc = bindText(db_->upsert, 3, value);
  write(db_->upsert, rc, "store", key);
}

bool SqlitePreferenceStore::hasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.hasKey(key);
  // Any type counts, so a key can exist while getInt still returns its default. The temporary
  // Lookup is reset at the end of this statement, before the lock is released.
  return Lookup(*this, key).found();
}

void SqlitePreferenceStore::deleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.deleteKey(key);
  // Deleting an absent key also ends in SQLITE_DONE and logs nothing.
  write(db_->remove, bindText(db_->remove, 1, key), "delete", key);
}

void SqlitePreferenceStore::deleteAll() {
  std::lock_guard lock(mutex_);
  if (!db_) return memory_.deleteAll();
  // Nothing needs binding, so SQLITE_OK goes in directly; the last argument only fills the log
  // message.
  write(db_->removeAll, SQLITE_OK, "delete", "all keys");
}

}  // namespace openride
