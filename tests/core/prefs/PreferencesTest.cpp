/*
 * Checks the static front that passes preference calls to whichever store is installed, and the
 * int arrays it keeps as text. The installed store is shared by the whole process, so the fixture
 * swaps in an empty memory store before each test and restores the earlier one afterwards. Arrays
 * are written as comma-separated decimals under a string key, and text that does not parse reads
 * as an empty array with a warning. The last two tests call pure helpers and need no store.
 */
#include "core/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "core/log/Log.h"
#include "core/prefs/MemoryPreferenceStore.h"

namespace openride::test {
namespace {

// Each test runs against its own memory store and puts the previous one back.
class PreferencesTest : public testing::Test {
 protected:
  // install takes ownership of the new store and hands back the old one, which has to be kept here
  // so that TearDown can restore it.
  void SetUp() override { previous_ = prefs::Preferences::install(std::make_unique<prefs::MemoryPreferenceStore>()); }
  void TearDown() override { prefs::Preferences::install(std::move(previous_)); }

 private:
  std::unique_ptr<prefs::PreferenceStore> previous_;
};

TEST_F(PreferencesTest, CallsGoToTheInstalledStore) {
  auto mine = std::make_unique<prefs::MemoryPreferenceStore>();
  // Taken before the move empties the pointer. It stays valid for the whole test because the store
  // is not replaced again until TearDown.
  prefs::MemoryPreferenceStore* seen = mine.get();
  auto replaced = prefs::Preferences::install(std::move(mine));
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(&prefs::Preferences::store(), seen);

  prefs::Preferences::setInt("money", 10);
  prefs::Preferences::setFloat("Money", 2.5f);
  prefs::Preferences::setString("playername", "Ana");
  EXPECT_EQ(seen->getInt("money", 0), 10);
  EXPECT_EQ(seen->getFloat("Money", 0.0f), 2.5f);
  EXPECT_EQ(seen->getString("playername", ""), "Ana");
  // The fixture's own store, now set aside, must not have received any of the writes.
  EXPECT_FALSE(replaced->hasKey("money"));

  EXPECT_EQ(prefs::Preferences::getInt("money"), 10);
  EXPECT_EQ(prefs::Preferences::getFloat("Money"), 2.5f);
  EXPECT_EQ(prefs::Preferences::getString("playername", "Guest"), "Ana");
  EXPECT_TRUE(prefs::Preferences::hasKey("money"));
  prefs::Preferences::deleteKey("money");
  EXPECT_FALSE(seen->hasKey("money"));
  prefs::Preferences::save();
  prefs::Preferences::deleteAll();
  EXPECT_EQ(seen->size(), 0u);
}

TEST_F(PreferencesTest, DefaultsMatchTheGamesUsualOnes) {
  EXPECT_EQ(prefs::Preferences::getInt("Mode"), 0);
  EXPECT_EQ(prefs::Preferences::getFloat("Money"), 0.0f);
  // With no default given, a missing key reads as zero or as an empty string, according to its
  // type.
  EXPECT_EQ(prefs::Preferences::getString("ID"), "");
  EXPECT_EQ(prefs::Preferences::getInt("jm", 1), 1);
}

TEST_F(PreferencesTest, InstallingNullGivesAFreshMemoryStore) {
  prefs::Preferences::setInt("money", 3);
  // The returned store is discarded and so destroyed, taking the 3 with it. TearDown is
  // unaffected, as it restores the store saved before the test.
  prefs::Preferences::install(nullptr);
  EXPECT_NE(dynamic_cast<prefs::MemoryPreferenceStore*>(&prefs::Preferences::store()), nullptr);
  EXPECT_FALSE(prefs::Preferences::hasKey("money"));
  prefs::Preferences::setInt("money", 4);
  EXPECT_EQ(prefs::Preferences::getInt("money"), 4);
}

TEST_F(PreferencesTest, IntArraysRoundTrip) {
  const std::vector<std::vector<int>> cases{
      {}, {0}, {1}, {-1}, {3, 1, 2}, {-5, 0, 5}, {INT_MIN, INT_MAX}, {7, 7, 7}, std::vector<int>(500, -123456)};
  for (const auto& values : cases) {
    prefs::Preferences::setIntArray("IDs_Fechados", values);
    // Holds for the empty array too: it is stored as a value and does not remove the key.
    EXPECT_TRUE(prefs::Preferences::hasKey("IDs_Fechados"));
    EXPECT_EQ(prefs::Preferences::getIntArray("IDs_Fechados"), values);
  }
}

TEST_F(PreferencesTest, IntArrayStoredFormIsDecimalsSeparatedByCommas) {
  prefs::Preferences::setIntArray("IDs_Fechados", std::vector<int>{3, -1, 12});
  EXPECT_EQ(prefs::Preferences::getString("IDs_Fechados"), "3,-1,12");
  prefs::Preferences::setIntArray("IDs_Fechados", std::vector<int>{});
  EXPECT_EQ(prefs::Preferences::getString("IDs_Fechados", "<none>"), "");
}

TEST_F(PreferencesTest, MissingIntArrayIsEmptyWithoutAWarning) {
  log::Capture capture;
  EXPECT_TRUE(prefs::Preferences::getIntArray("IDs_Fechados").empty());
  // A missing key is the normal first-run state, so it stays silent, unlike the damaged values in
  // the next test.
  EXPECT_FALSE(capture.contains("IDs_Fechados"));
}

TEST_F(PreferencesTest, BadStoredIntArrayIsEmptyWithAWarning) {
  // The format is strict: no spaces, plus signs, empty items or other separators. 2147483648 and
  // -2147483649 lie one past each end of a 32-bit int and must be refused, not wrapped.
  const std::vector<std::string> bad{"abc", "1,,2", "1,", ",1", " 1", "1 ,2", "1;2", "+1", "2147483648",
                                     "-2147483649", "1.5", "0x10", "--1"};
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    prefs::Preferences::setString("IDs_Fechados", text);
    // Opened inside the loop, so each bad text has to cause a warning of its own.
    log::Capture capture;
    EXPECT_TRUE(prefs::Preferences::getIntArray("IDs_Fechados").empty());
    EXPECT_TRUE(capture.contains("IDs_Fechados", log::Level::Warn));
    EXPECT_EQ(prefs::Preferences::getString("IDs_Fechados"), text);  // left as it was
  }
}

TEST_F(PreferencesTest, IntArrayUnderAKeyOfAnotherTypeIsEmptyWithAWarning) {
  // Read as a string, a key of another type gives the default just as a missing key does, so the
  // two cases have to be told apart before a warning can be given.
  prefs::Preferences::setInt("IDs_Fechados", 4);
  {
    log::Capture capture;
    EXPECT_TRUE(prefs::Preferences::getIntArray("IDs_Fechados").empty());
    EXPECT_TRUE(capture.contains("\"IDs_Fechados\" holds an int or a float", log::Level::Warn));
  }
  prefs::Preferences::setFloat("IDs_Fechados", 4.0f);
  log::Capture capture;
  EXPECT_TRUE(prefs::Preferences::getIntArray("IDs_Fechados").empty());
  EXPECT_TRUE(capture.contains("IDs_Fechados", log::Level::Warn));
}

// Unlike getIntArray, which returns an empty array for both, the decoder separates empty text, a
// valid array of no items, from malformed text, which gives nullopt. Leading zeros and "-0" are
// accepted.
TEST(PreferencesIntArrayForm, DecodeTable) {
  struct Case {
    std::string text;
    std::optional<std::vector<int>> expected;
  };
  const std::vector<Case> cases{
      {"", std::vector<int>{}},
      {"0", std::vector<int>{0}},
      {"-0", std::vector<int>{0}},
      {"007", std::vector<int>{7}},
      {"1,2,3", std::vector<int>{1, 2, 3}},
      {"-2147483648,2147483647", std::vector<int>{INT_MIN, INT_MAX}},
      {",", std::nullopt},
      {"1,,2", std::nullopt},
      {"1 ", std::nullopt},
      {"x", std::nullopt},
      {"-", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(prefs::Preferences::decodeIntArray(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PreferencesKeys, IndexedKeyIsTextThenDecimalIndex) {
  EXPECT_EQ(prefs::Preferences::indexedKey("bikeUnlocked", 3), "bikeUnlocked3");
  EXPECT_EQ(prefs::Preferences::indexedKey("salvarcarros", 0), "salvarcarros0");
  // A two-digit index is appended whole, with no separator or padding.
  EXPECT_EQ(prefs::Preferences::indexedKey("skin", 12), "skin12");
}

}  // namespace
}  // namespace openride::test
