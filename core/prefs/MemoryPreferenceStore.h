#pragma once
// Preferences that live as long as the process: for runs that must not save
// (the headless runner's no-save runs), for tests, and as the fallback when
// the data folder cannot be used.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "core/prefs/PreferenceStore.h"

namespace openride::prefs {

class MemoryPreferenceStore final : public PreferenceStore {
 public:
  int getInt(std::string_view key, int defaultValue) const override;
  void setInt(std::string_view key, int value) override;

  float getFloat(std::string_view key, float defaultValue) const override;
  void setFloat(std::string_view key, float value) override;

  std::string getString(std::string_view key, std::string_view defaultValue) const override;
  void setString(std::string_view key, std::string_view value) override;

  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

  /// Number of keys held.
  std::size_t size() const;

 private:
  using Value = std::variant<int, float, std::string>;
  template <class T> T get(std::string_view key, T defaultValue) const;
  void set(std::string_view key, Value value);

  mutable std::mutex mutex_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace openride::prefs
