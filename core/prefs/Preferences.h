#pragma once
// What the game calls to read and write its saved state. The calls go to the
// installed PreferenceStore (the SQLite one in the game, a memory one in tests
// and no-save runs); until one is installed a MemoryPreferenceStore answers,
// so game code never finds the preferences missing.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/prefs/PreferenceStore.h"

namespace openride::prefs {

class Preferences {
 public:
  Preferences() = delete;

  // Typed values, as PreferenceStore documents: reading a missing key or a key
  // of another type returns the default.
  static int getInt(std::string_view key, int defaultValue = 0);
  static void setInt(std::string_view key, int value);
  static float getFloat(std::string_view key, float defaultValue = 0.0f);
  static void setFloat(std::string_view key, float value);
  static std::string getString(std::string_view key, std::string_view defaultValue = {});
  static void setString(std::string_view key, std::string_view value);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();

  /// Does nothing: every write is already stored when its call returns. Kept
  /// because the game asks for a save after changing its options.
  static void save() {}

  /// The int-array helper. An array is stored as a string value under the key
  /// itself: its elements in decimal, separated by commas, no spaces
  /// ("3,-1,12"; the empty array is the empty string). Reading a missing key
  /// gives an empty array; reading a key that holds anything else (an int, a
  /// float, a string not of that form) gives an empty array and logs a warning.
  static std::vector<int> getIntArray(std::string_view key);
  static void setIntArray(std::string_view key, std::span<const int> values);

  /// The stored form of an int array, and its parse (nullopt when malformed).
  static std::string encodeIntArray(std::span<const int> values);
  static std::optional<std::vector<int>> decodeIntArray(std::string_view text);

  /// A composite key: the text followed directly by a decimal index
  /// (indexedKey("bikeUnlocked", 3) is "bikeUnlocked3").
  static std::string indexedKey(std::string_view base, int index);

  /// Makes `store` the one every call goes to and returns the one it replaces.
  /// Null installs a fresh MemoryPreferenceStore. Install at start-up or in a
  /// test's set-up, while no other thread is using the preferences.
  static std::unique_ptr<PreferenceStore> install(std::unique_ptr<PreferenceStore> store);
  static PreferenceStore& store();
};

}  // namespace openride::prefs
