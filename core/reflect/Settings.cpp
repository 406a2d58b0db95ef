#include "core/reflect/Settings.h"

#include "core/reflect/SceneJson.h"

namespace openride {

namespace {
std::map<std::string, std::string>& values() {
  static std::map<std::string, std::string> v;
  return v;
}
}  // namespace

bool Settings::loadFile(const std::string& path, std::string& error) {
  auto parsed = readJsonFile(path);
  if (!parsed) {
    error = parsed.error().message;
    return false;
  }
  const Json* doc = &parsed.value();
  if (!doc->is_object()) {
    error = path + ": expects an object of settings {\"key\": value}";
    return false;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    values()[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  }
  return true;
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
