/*
 * Keeps a process-wide map of settings as text, shared by all the static calls here. Loading a
 * file and setting a key both overwrite, so the later one wins, and a load leaves keys that its
 * file doesn't name as they were.
 */
#include "core/reflect/Settings.h"

#include "core/reflect/SceneJson.h"

namespace openride {

namespace {
std::map<std::string, std::string>& values() {
  static std::map<std::string, std::string> v;
  return v;
}
}  // namespace

Result<Done> Settings::loadFile(const std::string& path) {
  auto parsed = readJsonFile(path);
  if (!parsed) return parsed.error();
  const Json* doc = &parsed.value();
  if (!doc->is_object()) {
    return Result<Done>::failure("settings", path + ": expects an object of settings {\"key\": value}");
  }
  // Texts are stored without their quotes and other values as JSON text, so "5" and 5 in the file
  // both read back as 5.
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    values()[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  }
  return Result<Done>::success();
}

void Settings::set(const std::string& key, const std::string& value) { values()[key] = value; }

std::string Settings::get(const std::string& key, const std::string& fallback) {
  auto it = values().find(key);
  return it == values().end() ? fallback : it->second;
}

std::optional<std::string> Settings::find(const std::string& key) {
  auto it = values().find(key);
  if (it == values().end()) return std::nullopt;
  return it->second;
}

bool Settings::has(const std::string& key) { return values().count(key) > 0; }
void Settings::clear() { values().clear(); }
const std::map<std::string, std::string>& Settings::all() { return values(); }

}  // namespace openride
