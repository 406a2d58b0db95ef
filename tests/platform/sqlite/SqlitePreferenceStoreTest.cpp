/*
 * Runs a preference store kept in one SQLite file through a shared contract suite, then through
 * cases that only arise with a file on disk. The fixture owns a temporary folder, and its open()
 * can be called again and again, so a test writes through one store, destroys it and reads back
 * through the next. Tests of bad files plant bytes or a schema before the first open, then check
 * whether the file was renamed and replaced, or left in place while values live in memory. The
 * last tests fork a child that writes and dies by SIGKILL, and the parent reopens the same file to
 * see what was kept.
 */
#include "platform/sqlite/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "tests/core/prefs/PreferenceStoreContract.h"

namespace openride::test {
namespace {
namespace fs = std::filesystem;

INSTANTIATE_TEST_SUITE_P(Sqlite, PreferenceStoreContract,
                         testing::Values(StoreMaker{"Sqlite",
                                                    [](const std::string& folder) {
                                                      auto store = SqlitePreferenceStore::open(folder);
                                                      // open() hands back a working store even when the
                                                      // file cannot be used, and that one keeps its values
                                                      // in memory. Without this check the whole contract
                                                      // could pass without touching SQLite.
                                                      EXPECT_TRUE(store->isPersistent());
                                                      return std::unique_ptr<prefs::PreferenceStore>(std::move(store));
                                                    }}),
                         makerName);

// A file that cannot be opened reads as an empty string; the stale log test relies on that when no
// -wal file remains. Binary mode keeps the comparisons byte for byte.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream flushes and closes when it goes out of scope, so the
// bytes are in the file before a test opens a store on it.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a file with SQLite directly, as another program would have left it.
void makeDatabase(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ needs a function that returns void, and a failure leaves only this helper, not the
  // calling test.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // The message was allocated by SQLite and must go back through its own free function, which
  // accepts null.
  sqlite3_free(error);
  sqlite3_close(db);
}

// The files of `folder` moved aside as damaged, without their journal files.
std::vector<std::string> movedAside(const TempFolder& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    // A log moved along with its database carries the same prefix plus a suffix. Counting it would
    // turn one damaged database into two results and break the checks for exactly one.
    const bool sideFile = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    if (name.starts_with("preferences.sqlite.damaged-") && !sideFile) found.push_back(entry.path().string());
  }
  // Directory iteration has no defined order, so sorting makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

// GoogleTest builds a new fixture for each test, so no test sees another's file. Stores are locals
// of the test bodies and therefore close before the folder member is destroyed.
class SqlitePreferenceStoreTest : public testing::Test {
 protected:
  std::unique_ptr<SqlitePreferenceStore> open() { return SqlitePreferenceStore::open(folder.path()); }
  std::string file() const { return folder / SqlitePreferenceStore::kFileName; }

  // After a damaged file: the error names both paths, the file kept its bytes
  // under the new name, and a fresh persistent store starts from defaults.
  void expectMovedAsideAndFresh(const std::string& damagedBytes) {
    // The capture has to start before open(), because the errors checked below are logged while
    // the file is being opened.
    log::Capture capture;
    auto store = open();
    ASSERT_TRUE(store->isPersistent());
    auto aside = movedAside(folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(capture.contains(file(), log::Level::Error));
    EXPECT_TRUE(capture.contains(aside[0], log::Level::Error));
    EXPECT_TRUE(capture.contains("damaged", log::Level::Error));
    // Equal bytes show that the file was renamed as it stood, with nothing repaired or rewritten
    // on the way.
    EXPECT_EQ(readFile(aside[0]), damagedBytes);
    EXPECT_FALSE(store->hasKey("money"));
    EXPECT_EQ(store->getInt("money", 5), 5);

    store->setInt("money", 40);
    // The first store must be gone before the next open, so that 40 can only come from the file.
    // The second open must also accept the fresh file: the count of files moved aside stays at
    // one.
    store.reset();
    EXPECT_EQ(open()->getInt("money", 0), 40);
    EXPECT_EQ(movedAside(folder).size(), 1u);
  }

  TempFolder folder;
};

TEST_F(SqlitePreferenceStoreTest, ValuesSurviveCloseAndReopen) {
  {
    auto store = open();
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(store->filePath(), file());
    store->setInt("money", 1250);
    store->setInt("npa", -1);
    store->setFloat("RenderDistance", 750.25f);
    store->setString("playername", "Jo\xC3\xA3o");
    store->setString("salvarcarros3", "ativo");
    store->setInt("deleted", 1);
    store->deleteKey("deleted");
    store->setString("retyped", "text");
    // A key holds one value of one type, and the last set decides both. Reading it back as a
    // string therefore gives the caller's default, while the float read gives 1.5.
    store->setFloat("retyped", 1.5f);
  }
  EXPECT_TRUE(fs::exists(file()));
  auto store = open();
  EXPECT_EQ(store->getInt("money", 0), 1250);
  EXPECT_EQ(store->getInt("npa", 0), -1);
  // 750.25 has an exact binary form, so the test can ask for equality instead of a tolerance.
  EXPECT_EQ(store->getFloat("RenderDistance", 1000.0f), 750.25f);
  EXPECT_EQ(store->getString("playername", "Guest"), "Jo\xC3\xA3o");
  EXPECT_EQ(store->getString("salvarcarros3", ""), "ativo");
  EXPECT_FALSE(store->hasKey("deleted"));
  EXPECT_EQ(store->getString("retyped", "none"), "none");
  EXPECT_EQ(store->getFloat("retyped", 0.0f), 1.5f);
}

TEST_F(SqlitePreferenceStoreTest, DeleteAllSurvivesReopen) {
  {
    auto store = open();
    store->setInt("a", 1);
    store->setString("b", "2");
    store->deleteAll();
  }
  auto store = open();
  EXPECT_FALSE(store->hasKey("a"));
  EXPECT_FALSE(store->hasKey("b"));
}

TEST_F(SqlitePreferenceStoreTest, UnusualKeysAndStringsSurviveReopen) {
  // Every text serves as a key and, with a mark added, as a value, so both have to reach the
  // database as data and not as SQL. The explicit length 3 keeps the NUL byte and the b after it;
  // built from the literal alone, the string would end at the a.
  const std::vector<std::string> texts{"'); DROP TABLE preferences; --", "\"\"''", "\xF0\x9F\x8F\x8D \xE6\x97\xA5",
                                       std::string("a\0b", 3), ""};
  {
    auto store = open();
    for (const auto& text : texts) store->setString(text, text + "!");
  }
  auto store = open();
  // The added mark makes each value differ from its key, so a store that mixed up the two would
  // fail here.
  for (const auto& text : texts) EXPECT_EQ(store->getString(text, "<default>"), text + "!");
}

TEST_F(SqlitePreferenceStoreTest, IntArraySurvivesReopenThroughTheFacade) {
  // install() returns the store that was in place, which is kept so that the facade can get it
  // back at the end.
  auto previous = prefs::Preferences::install(open());
  prefs::Preferences::setIntArray("IDs_Fechados", std::vector<int>{4, -2, 0, 2147483647});
  prefs::Preferences::setIntArray("empty", std::vector<int>{});
  // open() runs before install() swaps the stores, so two are open on the file for a moment. The
  // first is returned as a temporary and destroyed when this statement ends.
  prefs::Preferences::install(open());  // closes the first store
  EXPECT_EQ(prefs::Preferences::getIntArray("IDs_Fechados"), (std::vector<int>{4, -2, 0, 2147483647}));
  // An empty result alone could also mean a missing key, so hasKey is what proves that the empty
  // array was stored.
  EXPECT_TRUE(prefs::Preferences::hasKey("empty"));
  EXPECT_TRUE(prefs::Preferences::getIntArray("empty").empty());
  // The facade outlives the test, so it must not go on holding a store whose folder is about to be
  // removed.
  prefs::Preferences::install(std::move(previous));
}

TEST_F(SqlitePreferenceStoreTest, CreatesAMissingFolder) {
  // Two levels are missing here, so creating just the last folder would not be enough.
  const std::string nested = folder / "share/openride";
  auto store = SqlitePreferenceStore::open(nested);
  ASSERT_TRUE(store->isPersistent());
  store->setInt("jm", 0);
  EXPECT_TRUE(fs::exists(nested + "/preferences.sqlite"));
}

TEST_F(SqlitePreferenceStoreTest, EmptyFileIsANewStoreNotADamagedOne) {
  // To SQLite a file of zero bytes is a valid database with nothing in it, which sets this case
  // apart from the damaged ones.
  writeFile(file(), "");
  log::Capture capture;
  auto store = open();
  EXPECT_TRUE(store->isPersistent());
  EXPECT_TRUE(movedAside(folder).empty());
  EXPECT_FALSE(capture.contains("prefs", log::Level::Warn));
}

TEST_F(SqlitePreferenceStoreTest, GarbageFileIsMovedAsideAndDefaultsApply) {
  std::string garbage;
  // Gives a repeatable spread of bytes: i = 0, 1, 2 yield 0, 138, 25. As 251 is prime, each run of
  // 251 bytes holds every value from 0 to 250 once.
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) % 251);
  writeFile(file(), garbage);
  expectMovedAsideAndFresh(garbage);
}

TEST_F(SqlitePreferenceStoreTest, TextFileIsMovedAside) {
  // These 26 bytes are fewer than the 100 of an SQLite header. The helper then expects money to be
  // absent, so the text is not imported either.
  writeFile(file(), "money=1250\nplayername=Ana\n");
  expectMovedAsideAndFresh("money=1250\nplayername=Ana\n");
}

TEST_F(SqlitePreferenceStoreTest, StaleLogBesideADamagedFileIsNotReplayedIntoTheFreshOne) {
  writeFile(file(), std::string(3000, '\x5a'));
  // SQLite pairs a log with its database by name alone. Left at this path, it would belong to the
  // fresh file created under the old name.
  writeFile(file() + "-wal", "stale log");
  expectMovedAsideAndFresh(std::string(3000, '\x5a'));
  // SQLite may drop the log when it probes the file; if it survives, it went with the file.
  EXPECT_EQ(readFile(file() + "-wal").find("stale log"), std::string::npos);
  const auto aside = movedAside(folder);
  ASSERT_EQ(aside.size(), 1u);
  // The suffix follows the new name, so the log still sits beside the database it came with.
  if (fs::exists(aside[0] + "-wal")) {
    EXPECT_EQ(readFile(aside[0] + "-wal"), "stale log");
  }
}

TEST_F(SqlitePreferenceStoreTest, SqliteFileOfAnotherProgramIsMovedAside) {
  // This file is sound SQLite, but its application_id and user_version are at their default of 0
  // and the table is a stranger's, so it is turned away for its content.
  makeDatabase(file(), "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
  // The argument is evaluated before the helper opens a store, so it holds the bytes as planted.
  expectMovedAsideAndFresh(readFile(file()));
}

TEST_F(SqlitePreferenceStoreTest, ForeignTableNamedPreferencesIsMovedAside) {
  makeDatabase(file(), "CREATE TABLE preferences(name TEXT, data BLOB);");
  expectMovedAsideAndFresh(readFile(file()));
}

TEST_F(SqlitePreferenceStoreTest, OurMarkWithWrongColumnsIsMovedAside) {
  // The application_id matches the one in the newer version test and user_version is 1, so only
  // the columns can give this file away.
  makeDatabase(file(), "CREATE TABLE preferences(key TEXT, value); PRAGMA application_id=1330794566; "
                       "PRAGMA user_version=1;");
  expectMovedAsideAndFresh(readFile(file()));
}

TEST_F(SqlitePreferenceStoreTest, CorruptPagesAreMovedAside) {
  {
    auto store = open();
    // 400 values of 40 characters make 16,000 bytes, more than the three pages of 4096 (12,288
    // bytes) asked for below. The letter cycles with i, so i = 27 gives a run of b.
    for (int i = 0; i < 400; ++i) store->setString("skin" + std::to_string(i), std::string(40, 'a' + i % 26));
  }
  // Read only after the store has closed: if a write-ahead log is in use, SQLite folds it into the
  // main file when the last connection closes.
  std::string bytes = readFile(file());
  ASSERT_GT(bytes.size(), 3u * 4096u);
  // The first page holds the SQLite header and the root of the schema, so the file still looks
  // right at its start and the damage shows only when later pages are read.
  for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = '\xff';  // every page but the first
  writeFile(file(), bytes);
  expectMovedAsideAndFresh(bytes);
}

TEST_F(SqlitePreferenceStoreTest, FileOfANewerVersionIsLeftAloneAndMemoryIsUsed) {
  // Same application_id, but user_version 2 and one more column. The outcome differs from the
  // damaged cases: the file is neither renamed nor replaced, and values go to memory.
  makeDatabase(file(), "CREATE TABLE preferences(key TEXT PRIMARY KEY, type INTEGER, value, extra); "
                       "PRAGMA application_id=1330794566; PRAGMA user_version=2;");
  const std::string before = readFile(file());
  log::Capture capture;
  auto store = open();
  EXPECT_FALSE(store->isPersistent());
  EXPECT_TRUE(capture.contains("newer version", log::Level::Error));
  EXPECT_TRUE(capture.contains("kept in memory", log::Level::Error));
  EXPECT_TRUE(movedAside(folder).empty());
  store->setInt("money", 3);
  EXPECT_EQ(store->getInt("money", 0), 3);
  // Closing the store first means that anything it wrote on the way out would show up in the
  // comparison.
  store.reset();
  EXPECT_EQ(readFile(file()), before);
}

TEST_F(SqlitePreferenceStoreTest, FolderThatCannotBeCreatedFallsBackToMemory) {
  // A plain file where a parent folder is needed makes creation fail whatever the user's
  // permissions, so the test also holds when run as root.
  writeFile(folder / "plain-file", "x");
  log::Capture capture;
  auto store = SqlitePreferenceStore::open(folder / "plain-file/openride");
  EXPECT_FALSE(store->isPersistent());
  EXPECT_TRUE(store->filePath().empty());
  EXPECT_TRUE(capture.contains("plain-file/openride", log::Level::Error));
  EXPECT_TRUE(capture.contains("kept in memory", log::Level::Error));
  store->setString("playername", "Ana");
  store->setInt("money", 2);
  EXPECT_EQ(store->getString("playername", "Guest"), "Ana");
  // The store in memory keeps the same type rule as the file: an int read as a float gives the
  // default, although the key exists.
  EXPECT_EQ(store->getFloat("money", 1.0f), 1.0f);
  EXPECT_TRUE(store->hasKey("money"));
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("money"));
}

TEST_F(SqlitePreferenceStoreTest, FileThatIsAFolderFallsBackToMemory) {
  // A folder occupies the path of the database itself. It must stay where it is and not be treated
  // as a damaged file.
  fs::create_directories(file());
  log::Capture capture;
  auto store = open();
  EXPECT_FALSE(store->isPersistent());
  EXPECT_TRUE(capture.contains("kept in memory", log::Level::Error));
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(SqlitePreferenceStoreTest, NoFolderFallsBackToMemory) {
  log::Capture capture;
  auto store = SqlitePreferenceStore::open("");
  EXPECT_FALSE(store->isPersistent());
  EXPECT_TRUE(capture.contains("kept in memory", log::Level::Error));
}

TEST_F(SqlitePreferenceStoreTest, TwoOpenStoresOnOneFileSeeEachOthersWrites) {
  auto first = open();
  auto second = open();
  first->setInt("money", 10);
  // The second store was opened before this write, so it cannot be answering from values loaded at
  // open.
  EXPECT_EQ(second->getInt("money", 0), 10);
  second->deleteKey("money");
  EXPECT_FALSE(first->hasKey("money"));
}

// Sets, restores or removes one environment variable for a test's duration.
class ScopedEnv {
 public:
  // A null value removes the variable for the scope. The name is kept as a pointer and must
  // outlive the object, which string literals do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv may invalidate the pointer from getenv. If the
    // variable was unset, old_ stays without a value and the destructor removes the variable
    // again.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SqlitePreferenceStoreDataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"/data/xdg", "/home/ana", "/data/xdg/openride"},
      {nullptr, "/home/ana", "/home/ana/.local/share/openride"},
      {"", "/home/ana", "/home/ana/.local/share/openride"},          // empty counts as unset
      {"relative/dir", "/home/ana", "/home/ana/.local/share/openride"},  // XDG base directories must be absolute
  };
  for (const Case& c : cases) {
    // Both guards live for one pass of the loop, so the environment is restored before the next
    // case changes it.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SqlitePreferenceStore::defaultDataFolder(), c.expected)
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
}

// Reads one int the child wrote to the pipe; false at its end.
bool readInt(int fd, int& value) {
  char bytes[sizeof(int)];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // A pipe may deliver fewer bytes than asked for. If 3 of 4 arrive, got becomes 3 and the next
    // call asks for the last one.
    ssize_t n = read(fd, bytes + got, sizeof bytes - got);
    // Zero means that every write end is closed and the pipe is drained. An error counts as the
    // end too, and a partly read int is dropped.
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  std::memcpy(&value, bytes, sizeof value);
  return true;
}

TEST_F(SqlitePreferenceStoreTest, KillNineRightAfterWritesLosesNothing) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = open();
    // _exit skips destructors, so the child does not remove the folder that the parent still
    // needs.
    if (!store->isPersistent()) _exit(2);
    store->setInt("money", 1250);
    // Differs from the key above only in case, so the two must stay separate entries.
    store->setFloat("Money", 99.5f);
    store->setString("playername", "Ana");
    store->setInt("gone", 1);
    store->deleteKey("gone");
    // SIGKILL cannot be caught, so no destructor runs and the database is not closed. What the
    // parent finds must have reached the file by the time each call returned.
    raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Death by this signal proves that the child got past all its writes; exit code 2 would mean
  // that it had no persistent store.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  log::Capture capture;
  auto store = open();
  ASSERT_TRUE(store->isPersistent());
  EXPECT_EQ(store->getInt("money", 0), 1250);
  EXPECT_EQ(store->getFloat("Money", 0.0f), 99.5f);
  EXPECT_EQ(store->getString("playername", "Guest"), "Ana");
  EXPECT_FALSE(store->hasKey("gone"));
  EXPECT_FALSE(capture.contains("prefs", log::Level::Warn));
}

TEST_F(SqlitePreferenceStoreTest, KillNineAtAnyMomentKeepsEveryAcknowledgedWrite) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      auto store = open();
      if (!store->isPersistent()) _exit(2);
      // Each round goes on from the value the last one left, so the counter keeps rising and old
      // data cannot pass for new.
      const int start = store->getInt("counter", 0);
      for (int i = start + 1;; ++i) {
        store->setInt("counter", i);
        store->setString("counterText", std::to_string(i));
        // A number is sent only after both sets have returned, which is what makes it an
        // acknowledged write. So small a pipe write is atomic, and the kill cannot split it.
        if (write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
      }
    }
    // The parent must give up its copy of the write end, or the draining loop below would wait
    // forever after the child has died.
    close(pipeFds[1]);
    // Let it run a varying number of writes, then kill it wherever it is.
    int acknowledged = 0;
    // The rounds stop after 40, 77 and 114 numbers, or earlier if the child ends by itself.
    for (int seen = 0; seen < 40 + 37 * round && readInt(pipeFds[0], acknowledged); ++seen) {
    }
    kill(child, SIGKILL);
    // Numbers sent before the kill may still sit in the pipe. Without draining them, acknowledged
    // would be too low and the upper bound below would fail.
    for (int value; readInt(pipeFds[0], value);) acknowledged = value;
    close(pipeFds[0]);
    int status = 0;
    // Waiting for the child also makes sure that its locks on the file are gone before the store
    // is reopened.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GT(acknowledged, 0);

    log::Capture capture;
    auto store = open();
    ASSERT_TRUE(store->isPersistent());
    const int counter = store->getInt("counter", 0);
    // If 57 was the last number received, the child may have stored 58 and died before reporting
    // it, so 57 and 58 are both right.
    EXPECT_GE(counter, acknowledged);
    EXPECT_LE(counter, acknowledged + 1);  // at most the one write under way
    const std::string text = store->getString("counterText", "");
    // The text is written after the counter, so a kill between the two leaves counter 58 beside
    // text 57.
    EXPECT_TRUE(text == std::to_string(counter) || text == std::to_string(counter - 1)) << text;
    EXPECT_TRUE(movedAside(folder).empty());
    EXPECT_FALSE(capture.contains("damaged"));
  }
}

}  // namespace
}  // namespace openride::test
