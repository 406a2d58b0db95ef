/*
 * Builds app page addresses from a setting and reads single values out of "key: value" text.
 */
#include "game/ui/StorePage.h"

#include "core/reflect/Settings.h"

namespace openride::ui {

std::string storePageOf(const std::string& packageName) {
  std::string store = Settings::get("storePageUrl");
  if (store.empty()) return store;
  if (store.back() == '/') store.pop_back();
  return store + "/" + packageName;
}

std::string versionDocumentValue(const std::string& document, const std::string& key) {
  std::size_t at = 0;
  while (at < document.size()) {
    std::size_t end = document.find('\n', at);
    if (end == std::string::npos) end = document.size();
    std::string line = document.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Matches only at the line's start, and the first match wins. For "version" the value begins
    // at 7 + 2 = 9, so "version: 1.4.0" gives "1.4.0".
    if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
    at = end + 1;
  }
  return {};
}

}  // namespace openride::ui
