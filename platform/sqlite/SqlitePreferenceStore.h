#pragma once
// The game's preferences in one SQLite file, "preferences.sqlite" in the data
// folder. Every write is committed and synced (WAL journal, synchronous=FULL)
// before its call returns, so a kill -9 right after it loses nothing.
//
// Opening never fails the game:
// - a damaged file, or an SQLite file that is not an OpenRide preferences file,
//   is renamed aside to "preferences.sqlite.damaged-<UTC time>", an error names
//   both paths, and a fresh file starts from defaults;
// - when the folder cannot be created or the file cannot be opened or written
//   (read-only disk, file locked by a running copy of the game, a file made by
//   a newer version of the game), an error says so and the store keeps its
//   values in memory for this run, leaving whatever is on disk untouched.
#include <memory>
#include <mutex>
#include <string>

#include "core/prefs/MemoryPreferenceStore.h"
#include "core/prefs/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace openride {

class SqlitePreferenceStore final : public prefs::PreferenceStore {
 public:
  static constexpr const char* kFileName = "preferences.sqlite";

  /// Opens (creating if needed) `folder`/preferences.sqlite. Never null.
  static std::unique_ptr<SqlitePreferenceStore> open(const std::string& folder);

  /// $XDG_DATA_HOME/openride, or $HOME/.local/share/openride when
  /// XDG_DATA_HOME is unset, empty or not absolute (the XDG base-directory rule);
  /// empty when no home folder can be found either.
  static std::string defaultDataFolder();

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  /// False when the store fell back to memory and nothing will be saved.
  bool isPersistent() const { return db_ != nullptr; }
  /// The file in use; empty when in memory.
  const std::string& filePath() const { return path_; }

  int getInt(std::string_view key, int defaultValue) const override;
  void setInt(std::string_view key, int value) override;
  float getFloat(std::string_view key, float defaultValue) const override;
  void setFloat(std::string_view key, float value) override;
  std::string getString(std::string_view key, std::string_view defaultValue) const override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

 private:
  struct Db;
  class Lookup;
  SqlitePreferenceStore();
  // Runs a bound write statement (when binding succeeded, rc == SQLITE_OK) and resets it.
  void write(sqlite3_stmt* statement, int rc, const char* what, std::string_view key);

  mutable std::mutex mutex_;
  std::unique_ptr<Db> db_;
  std::string path_;
  prefs::MemoryPreferenceStore memory_;
};

}  // namespace openride
