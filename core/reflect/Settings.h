#pragma once
// Operator settings: advert unit ids, web addresses, the services address,
// the data folder. Read from a JSON settings file, overridden on the command
// line (--set key=value). Not the player's preferences.
#include <map>
#include <optional>
#include <string>

#include "core/time/Result.h"

namespace openride {

class Settings {
 public:
  /// Reads {"key": value, ...}; values that aren't texts are kept as their JSON text.
  static Result<Done> loadFile(const std::string& path);
  static void set(const std::string& key, const std::string& value);
  static std::string get(const std::string& key, const std::string& fallback = "");
  static std::optional<std::string> find(const std::string& key);
  static bool has(const std::string& key);
  static void clear();
  static const std::map<std::string, std::string>& all();
};

}  // namespace openride
