/*
 * Keeps the values in one ordered map from key to a variant of int, float or string. The typed
 * getters and setters go through get() and set(), and each public call holds the mutex for its
 * whole work on the map.
 */
#include "core/prefs/MemoryPreferenceStore.h"

namespace openride::prefs {

template <class T>
T MemoryPreferenceStore::get(std::string_view key, T defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if gives null when the variant holds another type, so nothing is converted: an int 5 read
  // by getFloat() with default 7 gives 7.
  const T* held = std::get_if<T>(&it->second);
  return held ? *held : defaultValue;
}

void MemoryPreferenceStore::set(std::string_view key, Value value) {
  std::lock_guard lock(mutex_);
  // The transparent std::less<> lets the lookup use the string_view as it is; a std::string key is
  // built only for a new entry.
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

int MemoryPreferenceStore::getInt(std::string_view key, int defaultValue) const {
  return get<int>(key, defaultValue);
}
void MemoryPreferenceStore::setInt(std::string_view key, int value) { set(key, value); }

float MemoryPreferenceStore::getFloat(std::string_view key, float defaultValue) const {
  return get<float>(key, defaultValue);
}
void MemoryPreferenceStore::setFloat(std::string_view key, float value) { set(key, value); }

std::string MemoryPreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
  return get<std::string>(key, std::string(defaultValue));
}
void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) {
  set(key, std::string(value));
}

bool MemoryPreferenceStore::hasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void MemoryPreferenceStore::deleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::deleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

std::size_t MemoryPreferenceStore::size() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

}  // namespace openride::prefs
