/*
 * Defines the behaviour shared by preference stores as a parameterised suite that knows a store
 * only through its interface. A StoreMaker supplies the factory, and the fixture calls it before
 * each test with a fresh temporary folder. The tests then write, read and delete through that one
 * open store. Together they pin three rules: a key holds one value of one type, a read of a
 * missing key or of another type gives the caller's default, and keys and values come back exactly
 * as written.
 */
#pragma once
// What every PreferenceStore must do, as one suite each store's test program
// instantiates with a factory for that store:
//   INSTANTIATE_TEST_SUITE_P(Memory, PreferenceStoreContract, testing::Values(StoreMaker{...}), makerName);
// Include it in exactly one source file of a test program.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/PreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace openride::test {

struct StoreMaker {
  std::string name;
  /// Opens the store kept in `folder` (a fresh folder per test; a memory store ignores it).
  std::function<std::unique_ptr<prefs::PreferenceStore>(const std::string& folder)> open;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; otherwise it would
// fall back to a dump of the object's bytes.
inline void PrintTo(const StoreMaker& maker, std::ostream* out) { *out << maker.name; }
// The result becomes part of the test's name, so a maker's name must be unique within its
// instantiation and hold only letters, digits and underscores.
inline std::string makerName(const testing::TestParamInfo<StoreMaker>& info) { return info.param.name; }

class PreferenceStoreContract : public testing::TestWithParam<StoreMaker> {
 protected:
  void SetUp() override { store = GetParam().open(folder.path()); }
  // Declared before the store so that it is destroyed after it: the store closes while its folder
  // still exists.
  TempFolder folder{"prefs"};
  std::unique_ptr<prefs::PreferenceStore> store;
};

TEST_P(PreferenceStoreContract, MissingKeysReadAsTheGivenDefault) {
  EXPECT_EQ(store->getInt("money", 0), 0);
  // A default other than zero shows that the caller's value is returned and not a built-in one.
  EXPECT_EQ(store->getInt("npa", -1), -1);
  EXPECT_EQ(store->getFloat("RenderDistance", 1000.0f), 1000.0f);
  EXPECT_EQ(store->getString("playername", "Guest"), "Guest");
  EXPECT_EQ(store->getString("ID", ""), "");
  EXPECT_FALSE(store->hasKey("money"));
}

TEST_P(PreferenceStoreContract, EachTypeReadsBackWhatWasWritten) {
  store->setInt("money", 1250);
  store->setFloat("volumePreference", -12.5f);
  store->setString("LobbyName", "Sala do Joao");
  EXPECT_EQ(store->getInt("money", 0), 1250);
  EXPECT_EQ(store->getFloat("volumePreference", 0.0f), -12.5f);
  EXPECT_EQ(store->getString("LobbyName", "Error.Name.null"), "Sala do Joao");
  EXPECT_TRUE(store->hasKey("money"));
  EXPECT_TRUE(store->hasKey("volumePreference"));
  EXPECT_TRUE(store->hasKey("LobbyName"));
}

TEST_P(PreferenceStoreContract, IntExtremesAreKeptExactly) {
  const std::vector<int> cases{0, 1, -1, INT_MAX, INT_MIN};
  for (int value : cases) {
    store->setInt("n", value);
    // The default 42 is none of the cases, so a value that was not stored cannot pass by accident.
    EXPECT_EQ(store->getInt("n", 42), value);
  }
}

TEST_P(PreferenceStoreContract, FloatsAreKeptBitForBit) {
  const std::vector<float> cases{0.0f, -0.0f, 0.1f, 1000.0f, -3.4e38f, std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
  for (float value : cases) {
    store->setFloat("f", value);
    float read = store->getFloat("f", 42.0f);
    EXPECT_EQ(read, value);
    // Needed besides the comparison above, because -0.0f == 0.0f holds and a lost sign would go
    // unnoticed.
    EXPECT_EQ(std::signbit(read), std::signbit(value)) << value;
  }
  // NaN is unequal even to itself, so it cannot go through the loop. SQLite turns a bound NaN into
  // NULL, so a store built on it needs its own way to keep one; hasKey shows that the key was not
  // dropped.
  store->setFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(store->getFloat("f", 42.0f)));
  EXPECT_TRUE(store->hasKey("f"));
}

// "money" and "Money" are two keys here, one an int and one a float. No conversion takes place:
// the int 7 read as a float gives the default 2.5, not 7.0.
TEST_P(PreferenceStoreContract, ReadingAnotherTypeGivesTheDefaultAndKeepsTheValue) {
  store->setInt("money", 7);
  EXPECT_EQ(store->getFloat("money", 2.5f), 2.5f);
  EXPECT_EQ(store->getString("money", "none"), "none");
  store->setFloat("Money", 3.5f);
  EXPECT_EQ(store->getInt("Money", -1), -1);
  EXPECT_EQ(store->getString("Money", "none"), "none");
  store->setString("skin2", "active");
  EXPECT_EQ(store->getInt("skin2", -1), -1);
  EXPECT_EQ(store->getFloat("skin2", 2.5f), 2.5f);

  // Reads with the wrong type must not have erased or converted anything, so all three values are
  // read again with their own type.
  EXPECT_EQ(store->getInt("money", 0), 7);
  EXPECT_EQ(store->getFloat("Money", 0.0f), 3.5f);
  EXPECT_EQ(store->getString("skin2", ""), "active");
}

TEST_P(PreferenceStoreContract, WritingAnotherTypeReplacesValueAndType) {
  store->setInt("k", 5);
  store->setString("k", "five");
  // The old int must be gone, not merely hidden behind the string; a store with one table per type
  // would have to clear the others on each write.
  EXPECT_EQ(store->getInt("k", -1), -1);
  EXPECT_EQ(store->getString("k", ""), "five");
  store->setFloat("k", 5.5f);
  EXPECT_EQ(store->getString("k", "gone"), "gone");
  EXPECT_EQ(store->getFloat("k", 0.0f), 5.5f);
  store->setInt("k", 6);
  EXPECT_EQ(store->getInt("k", 0), 6);
}

TEST_P(PreferenceStoreContract, KeysAreExactAndCaseSensitive) {
  store->setFloat("Money", 1.5f);
  store->setInt("money", 3);
  EXPECT_EQ(store->getFloat("Money", 0.0f), 1.5f);
  EXPECT_EQ(store->getInt("money", 0), 3);
  EXPECT_FALSE(store->hasKey("MONEY"));
  EXPECT_FALSE(store->hasKey("money "));
  EXPECT_FALSE(store->hasKey("mone"));
}

TEST_P(PreferenceStoreContract, DeleteKeyRemovesOnlyThatKey) {
  store->setInt("bikeUnlocked1", 1);
  store->setInt("bikeUnlocked2", 1);
  store->deleteKey("bikeUnlocked1");
  EXPECT_FALSE(store->hasKey("bikeUnlocked1"));
  EXPECT_EQ(store->getInt("bikeUnlocked1", 0), 0);
  EXPECT_EQ(store->getInt("bikeUnlocked2", 0), 1);
  store->deleteKey("never-written");  // no error
  // Deleting a key a second time is as harmless as deleting one that never existed.
  store->deleteKey("bikeUnlocked1");
  EXPECT_TRUE(store->hasKey("bikeUnlocked2"));
}

TEST_P(PreferenceStoreContract, DeleteAllLeavesNothingAndTheStoreStaysUsable) {
  store->setInt("a", 1);
  store->setFloat("b", 2.0f);
  store->setString("c", "3");
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("a"));
  EXPECT_FALSE(store->hasKey("b"));
  EXPECT_FALSE(store->hasKey("c"));
  EXPECT_EQ(store->getString("c", "default"), "default");
  // Writing after the wipe shows that deleteAll empties the store without closing it.
  store->setInt("a", 9);
  EXPECT_EQ(store->getInt("a", 0), 9);
}

TEST_P(PreferenceStoreContract, UnusualKeysAndStringsRoundTripExactly) {
  // The text with a NUL inside is given its length, 3 + 1 + 6 = 10, since a plain literal would
  // end at the NUL. The SQL fragments and wildcards must be treated as plain data.
  const std::vector<std::string> texts{
      "",
      " ",
      "SEU NICK...",
      "Jo\xC3\xA3o \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8F\x8D",  // ã, em dash, CJK, motorbike emoji
      "it's",
      "\"quoted\"",
      "'); DROP TABLE preferences; --",
      "Robert'); DELETE FROM preferences WHERE ('1'='1",
      "%_*?[]\\",
      "line\nbreak\ttab\r",
      std::string("nul\0inside", 10),
      std::string(10000, 'x'),
  };
  for (const std::string& text : texts) {
    // Each text serves both as a key and as a value, so both paths meet the same odd bytes.
    store->setString(text, text);
    store->setString("value", text);
    // Cut to 40 bytes so that a failure on the 10000-character text stays readable.
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_TRUE(store->hasKey(text));
    EXPECT_EQ(store->getString(text, "<default>"), text);
    EXPECT_EQ(store->getString("value", "<default>"), text);
  }
  // A second pass once everything is written: a key that had been cut short or folded into another
  // would now return the later text.
  for (const std::string& text : texts) EXPECT_EQ(store->getString(text, "<default>"), text);
  // This changes the key's type to int, so it has to come after the pass above, which expects the
  // key's text.
  store->setInt("'); DROP TABLE preferences; --", 3);
  EXPECT_EQ(store->getInt("'); DROP TABLE preferences; --", 0), 3);
  EXPECT_EQ(store->getString("SEU NICK...", ""), "SEU NICK...");
  store->deleteKey("%_*?[]\\");
  EXPECT_FALSE(store->hasKey("%_*?[]\\"));
  EXPECT_FALSE(store->hasKey("%"));  // no pattern matching on keys
  EXPECT_TRUE(store->hasKey("it's"));
}

TEST_P(PreferenceStoreContract, ManyCompositeKeysStayApart) {
  for (int i = 0; i < 200; ++i) store->setInt("bikeUnlocked" + std::to_string(i), i % 3);
  // Values cycle through 0, 1 and 2, so the default -1 tells a missing key from a stored 0. Keys
  // such as bikeUnlocked1, bikeUnlocked10 and bikeUnlocked100 are prefixes of each other and must
  // not mix.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(store->getInt("bikeUnlocked" + std::to_string(i), -1), i % 3) << i;
  EXPECT_FALSE(store->hasKey("bikeUnlocked200"));
}

}  // namespace openride::test
