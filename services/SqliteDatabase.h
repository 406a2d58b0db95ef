#pragma once
// A thin owner of one SQLite connection and its statements. Every value from
// outside goes in through bind(), never into the SQL text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace openride::services {

class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const std::string& sql);
  /// Borrows a statement the database keeps: ending this resets it for the next use.
  SqliteStatement(sqlite3* db, sqlite3_stmt* kept, bool* inUse);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  /// Parameters are numbered from 1, as in SQL's "?".
  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, const std::string& value);
  SqliteStatement& bindBlob(int index, const std::vector<std::uint8_t>& value);
  SqliteStatement& bindNull(int index);

  /// Advances to the next row; false when the statement is done.
  bool step();
  void run() { while (step()) {} }
  /// Makes the statement ready to run again with new parameters.
  void reset();

  std::int64_t integer(int column) const;
  std::string text(int column) const;
  std::vector<std::uint8_t> blob(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  bool* inUse_ = nullptr;  // set for a kept statement
};

class SqliteDatabase {
 public:
  /// `path` is a file, or ":memory:" for a store that lives with the process.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  /// Runs fixed SQL of our own (schema, transactions); never outside text.
  void execute(const std::string& sql);
  /// Compiling SQL costs more than running a point query, so each text is
  /// compiled once and kept; a text already under way gets a fresh statement.
  SqliteStatement prepare(const std::string& sql);
  int changes() const;

 private:
  struct Kept {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, Kept> kept_;
};

/// Commits at the end of its scope unless an exception is leaving it.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  void commit();

 private:
  SqliteDatabase& db_;
  bool done_ = false;
};

}  // namespace openride::services
