/*
 * Decides whether a stored value is fit to use before handing it out. readIndex() narrows to
 * readIntInRange(); that and readText() first ask storedKind(), which probes the installed store
 * with typed reads. A missing key gives the default silently.
 */
#include "core/prefs/CheckedRead.h"

#include "core/log/Log.h"
#include "core/prefs/Preferences.h"

namespace openride::prefs {

StoredKind storedKind(std::string_view key) {
  if (!Preferences::hasKey(key)) return StoredKind::Missing;
  // A typed read of another type returns its default, so two different
  // defaults both coming back mean the key holds some other type.
  if (Preferences::getInt(key, 0) != 0 || Preferences::getInt(key, 1) != 1) return StoredKind::Int;
  // Both probes are needed: a stored 0.0 equals the first default and shows itself only in the
  // second read, which returns 0.0 instead of 1.0.
  if (Preferences::getFloat(key, 0.0f) != 0.0f || Preferences::getFloat(key, 1.0f) != 1.0f) return StoredKind::Float;
  return StoredKind::String;
}

namespace {
const char* kindName(StoredKind kind) {
  switch (kind) {
    case StoredKind::Int: return "an int";
    case StoredKind::Float: return "a float";
    case StoredKind::String: return "a string";
    case StoredKind::Missing: break;
  }
  return "nothing";
}
}  // namespace

int readIntInRange(std::string_view key, int defaultValue, int minValue, int maxValue) {
  const StoredKind kind = storedKind(key);
  if (kind == StoredKind::Missing) return defaultValue;
  if (kind != StoredKind::Int) {
    log::warn("preferences: `", key, "` holds ", kindName(kind), ", not an int; read as ", defaultValue);
    return defaultValue;
  }
  const int value = Preferences::getInt(key, defaultValue);
  // Both bounds count as valid. The default is returned unchecked, so it may lie outside them.
  if (value < minValue || value > maxValue) {
    log::warn("preferences: `", key, "` holds ", value, ", outside ", minValue, "..", maxValue, "; read as ",
              defaultValue);
    return defaultValue;
  }
  return value;
}

int readIndex(std::string_view key, int count, int defaultValue) {
  // An empty list has no valid index; without this the range would be 0..-1 and every stored int
  // would draw a warning.
  if (count <= 0) return defaultValue;
  return readIntInRange(key, defaultValue, 0, count - 1);
}

std::string readText(std::string_view key, std::string_view defaultValue) {
  const StoredKind kind = storedKind(key);
  if (kind == StoredKind::Int || kind == StoredKind::Float) {
    log::warn("preferences: `", key, "` holds ", kindName(kind), ", not a string; read as \"", defaultValue, "\"");
    return std::string(defaultValue);
  }
  return Preferences::getString(key, defaultValue);
}

}  // namespace openride::prefs
