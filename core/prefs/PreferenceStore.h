#pragma once
// The player's saved state: typed values under text keys, kept across runs.
#include <string>
#include <string_view>

namespace openride::prefs {

/// A store of persistent preferences, the contract every implementation keeps:
/// - Each key holds exactly one value of one type: int, float or string.
///   Setting a key replaces its value and its type, whatever it held before.
/// - Reading a missing key, or a key that holds another type, returns the given
///   default and leaves the stored value untouched ("money" written with setInt
///   reads back from getFloat("money", 7) as 7).
/// - Keys are compared byte for byte (UTF-8 by convention, case-sensitive); any
///   text is a valid key, the empty one and one full of quotes included. The
///   game's composite keys are text followed by a decimal index ("bikeUnlocked3").
/// - String values round-trip byte for byte.
/// - A write has taken effect (and, for a persistent store, is on disk) when the
///   call returns. Failures are logged, never thrown.
/// - Every call is safe from any thread.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual int getInt(std::string_view key, int defaultValue) const = 0;
  virtual void setInt(std::string_view key, int value) = 0;

  virtual float getFloat(std::string_view key, float defaultValue) const = 0;
  virtual void setFloat(std::string_view key, float value) = 0;

  virtual std::string getString(std::string_view key, std::string_view defaultValue) const = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;

  /// True when the key holds a value of any type.
  virtual bool hasKey(std::string_view key) const = 0;
  /// Removes the key and its value; a missing key is no error.
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
};

}  // namespace openride::prefs
