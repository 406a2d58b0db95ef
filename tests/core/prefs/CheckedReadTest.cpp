// Damaged values read back from the real SQLite store in a temporary folder:
// each wrong type or out-of-range number reads as the default, says so once
// in the log, and stays on disk untouched until the game writes the key.
#include "core/prefs/CheckedRead.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "platform/sqlite/SqlitePreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace openride::prefs {
namespace {

class CheckedReadTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = Preferences::install(SqlitePreferenceStore::open(folder.path())); }
  void TearDown() override { Preferences::install(std::move(previous)); }

  test::TempFolder folder{"checked-read"};
  std::unique_ptr<PreferenceStore> previous;
};

TEST_F(CheckedReadTest, TellsWhatEachKeyHolds) {
  Preferences::setInt("zero", 0);
  Preferences::setInt("one", 1);
  Preferences::setFloat("Money", 0.0f);
  Preferences::setString("empty", "");
  Preferences::setString("digits", "12");
  EXPECT_EQ(storedKind("missing"), StoredKind::Missing);
  EXPECT_EQ(storedKind("zero"), StoredKind::Int);
  EXPECT_EQ(storedKind("one"), StoredKind::Int);
  EXPECT_EQ(storedKind("Money"), StoredKind::Float);
  EXPECT_EQ(storedKind("empty"), StoredKind::String);
  EXPECT_EQ(storedKind("digits"), StoredKind::String);
}

TEST_F(CheckedReadTest, ADamagedNumberReadsAsTheDefaultWithOneWarning) {
  struct Case {
    const char* what;
    std::function<void()> store;  // writes "money"
    int expected;
    bool warns;
  };
  const Case cases[] = {
      {"missing: the default, quietly", [] {}, 0, false},
      {"an int in range", [] { Preferences::setInt("money", 1250); }, 1250, false},
      {"the upper end", [] { Preferences::setInt("money", INT_MAX); }, INT_MAX, false},
      {"a negative balance", [] { Preferences::setInt("money", -5); }, 0, true},
      {"a float", [] { Preferences::setFloat("money", 900.0f); }, 0, true},
      {"a string of digits", [] { Preferences::setString("money", "99999"); }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::deleteAll();
    c.store();
    log::Capture log;
    EXPECT_EQ(readIntInRange("money", 0, 0, INT_MAX), c.expected);
    EXPECT_EQ(log.texts(log::Level::Warn).size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_TRUE(log.contains("`money`", log::Level::Warn));
    }
  }
}

TEST_F(CheckedReadTest, AnIndexPastTheListReadsAsTheDefaultAndTheFileKeepsIt) {
  Preferences::setInt("IdBike", 3);
  EXPECT_EQ(readIndex("IdBike", 4), 3);
  log::Capture log;
  EXPECT_EQ(readIndex("IdBike", 3), 0);
  EXPECT_EQ(readIndex("IdBike", 0, 0), 0);  // an empty list has no index to give
  EXPECT_TRUE(log.contains("outside 0..2", log::Level::Warn));
  // Reopened from disk, the value is still the one written.
  Preferences::install(nullptr);
  Preferences::install(SqlitePreferenceStore::open(folder.path()));
  EXPECT_EQ(Preferences::getInt("IdBike", -1), 3);
}

TEST_F(CheckedReadTest, ATextKeyHoldingANumberReadsAsTheDefault) {
  Preferences::setInt("salvarcarros2", 1);
  Preferences::setString("skin0", "active");
  log::Capture log;
  EXPECT_EQ(readText("salvarcarros2"), "");
  EXPECT_EQ(readText("skin0"), "active");
  EXPECT_EQ(readText("missing", "SEU NICK..."), "SEU NICK...");
  EXPECT_EQ(log.texts(log::Level::Warn).size(), 1u);
}

}  // namespace
}  // namespace openride::prefs
