/*
 * Forwards static calls to one process-wide store and builds integer arrays and indexed keys on
 * top of it. Each call fetches the current store through store(), so a swap by install() takes
 * effect from the next call. Arrays are stored as strings, through encodeIntArray() on writing and
 * decodeIntArray() on reading.
 */
#include "core/prefs/Preferences.h"

#include <charconv>
#include <mutex>

#include "core/log/Log.h"
#include "core/prefs/MemoryPreferenceStore.h"

namespace openride::prefs {
namespace {

// The slot starts with a memory store and install() replaces null with a new one, so store() can
// dereference without a check.
struct Installed {
  std::mutex mutex;
  std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>();
};

Installed& installed() {
  static Installed slot;
  return slot;
}

}  // namespace

std::unique_ptr<PreferenceStore> Preferences::install(std::unique_ptr<PreferenceStore> store) {
  if (!store) store = std::make_unique<MemoryPreferenceStore>();
  Installed& slot = installed();
  std::lock_guard lock(slot.mutex);
  slot.store.swap(store);
  return store;
}

// The lock covers only the lookup. The reference does not own the store: it dangles once install()
// has handed that store back and the caller has destroyed it.
PreferenceStore& Preferences::store() {
  Installed& slot = installed();
  std::lock_guard lock(slot.mutex);
  return *slot.store;
}

int Preferences::getInt(std::string_view key, int defaultValue) { return store().getInt(key, defaultValue); }
void Preferences::setInt(std::string_view key, int value) { store().setInt(key, value); }
float Preferences::getFloat(std::string_view key, float defaultValue) {
  return store().getFloat(key, defaultValue);
}
void Preferences::setFloat(std::string_view key, float value) { store().setFloat(key, value); }
std::string Preferences::getString(std::string_view key, std::string_view defaultValue) {
  return store().getString(key, defaultValue);
}
void Preferences::setString(std::string_view key, std::string_view value) { store().setString(key, value); }
bool Preferences::hasKey(std::string_view key) { return store().hasKey(key); }
void Preferences::deleteKey(std::string_view key) { store().deleteKey(key); }
void Preferences::deleteAll() { store().deleteAll(); }

std::string Preferences::encodeIntArray(std::span<const int> values) {
  std::string text;
  // The longest 32-bit int, -2147483648, takes 11 characters, so to_chars has room and ec needs no
  // check.
  char digits[16];
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, values[i]);
    text.append(digits, end);
  }
  return text;
}

std::optional<std::vector<int>> Preferences::decodeIntArray(std::string_view text) {
  std::vector<int> values;
  if (text.empty()) return values;
  const char* at = text.data();
  const char* end = at + text.size();
  while (true) {
    int value = 0;
    auto [next, ec] = std::from_chars(at, end, value);
    // from_chars accepts no leading space or plus sign and reports overflow, so " 3", "+3" and
    // "99999999999" fail here. So does "3,": after the comma, at equals end and there is no digit
    // to read.
    if (ec != std::errc() || next == at) return std::nullopt;
    values.push_back(value);
    if (next == end) return values;
    if (*next != ',') return std::nullopt;
    at = next + 1;
  }
}

std::vector<int> Preferences::getIntArray(std::string_view key) {
  PreferenceStore& prefs = store();
  if (!prefs.hasKey(key)) return {};
  // Two different defaults tell a stored string from a key of another type.
  std::string text = prefs.getString(key, "\x01");
  // A stored string equal to the first default passes the first test but not the second, where it
  // comes back again instead of the empty default.
  if (text == "\x01" && prefs.getString(key, "").empty()) {
    log::warn("prefs: \"", key, "\" holds an int or a float, not an int array; reading it as empty");
    return {};
  }
  if (auto values = decodeIntArray(text)) return *values;
  log::warn("prefs: \"", key, "\" holds \"", text.substr(0, 80),
            "\", not an int array (decimals separated by commas); reading it as empty");
  return {};
}

void Preferences::setIntArray(std::string_view key, std::span<const int> values) {
  store().setString(key, encodeIntArray(values));
}

std::string Preferences::indexedKey(std::string_view base, int index) {
  std::string key(base);
  key += std::to_string(index);
  return key;
}

}  // namespace openride::prefs
