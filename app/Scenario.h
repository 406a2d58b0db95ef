#pragma once
// A scripted ride: how long to run, how often to report, what to watch, the
// preferences to write first and the inputs to feed at their times.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/math/Vec2.h"

#include "core/time/Result.h"

namespace openride::app {

struct ScenarioInput {
  enum class Kind { Press, Release, Joystick, KeyDown, KeyUp };
  double at = 0;        // game seconds from the start of the ride
  Kind kind = Kind::Press;
  std::string name;     // interface element (press, release) or key name (keyDown, keyUp)
  Vec2 joystick;        // horizontal, vertical, each -1..1 (joystick)
  int line = 0;         // where the file gives it, for messages
};

struct ScenarioPref {
  enum class Type { Int, Float, String };
  std::string key;
  Type type = Type::Int;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct Scenario {
  double seconds = 0;                 // length of the ride, game seconds
  double frameDelta = 1.0 / 60;       // seconds per frame
  int every = 1;                      // frames between telemetry lines
  std::vector<ScenarioPref> prefs;    // written before the scene loads, in file order
  std::vector<std::string> watch;     // "Class.field" (or "Class.record.field")
  std::vector<ScenarioInput> input;   // sorted by time; equal times keep file order

  /// Frames the ride runs: seconds / frameDelta, rounded.
  long frameCount() const;
};

/// What the parser may check names against; an empty function accepts every name.
struct ScenarioNames {
  std::function<bool(const std::string&)> isKey;        // "W", "Space", ...
  std::function<bool(const std::string&)> isComponent;  // registered component type names
};

/// Parses a scenario text; the error reads "FILE:LINE: what is wrong".
Result<Scenario> parseScenario(const std::string& text, const std::string& fileName, const ScenarioNames& names);
/// Reads and parses a scenario file.
Result<Scenario> loadScenario(const std::string& path, const ScenarioNames& names);

}  // namespace openride::app
