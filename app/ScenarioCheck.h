#pragma once
// The scenario parser's bookkeeping: the first problem found in a file,
// located by the JSON pointer of the value at fault.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/JsonLineMap.h"

namespace openride::app {

struct Scenario;
struct ScenarioNames;

/// A value as a message quotes it: its JSON, cut to 40 characters.
std::string shortText(const nlohmann::json& j);

class ScenarioCheck {
 public:
  ScenarioCheck(const std::string& file, const JsonLineMap& lines) : file_(file), lines_(lines) {}

  bool failed() const { return !message_.empty(); }
  const std::string& message() const { return message_; }
  int line(const std::string& pointer) const { return lines_.lineOf(pointer); }

  /// Keeps the first failure only: later ones are usually its consequences.
  void fail(const std::string& pointer, const std::string& what);

  /// `parent[key]` as a number from `lo` to `hi`; a missing optional key gives nullopt without a failure.
  std::optional<double> number(const nlohmann::json& parent, const std::string& pointer, const char* key,
                               bool required, double lo, double hi, const char* range);

 private:
  std::string file_;
  const JsonLineMap& lines_;
  std::string message_;
};

/// Reads "input" into `out.input`, sorted by time.
void readScenarioInput(const nlohmann::json& input, ScenarioCheck& check, const ScenarioNames& names, Scenario& out);

}  // namespace openride::app
