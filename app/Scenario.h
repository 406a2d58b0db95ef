#pragma once
// A scripted run: how long, how often to report, what to watch, the
// preferences to write first and the inputs to feed at their times. A run
// starts in the scene it is given and goes on across the scene loads its
// inputs cause.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/math/Vec2.h"
#include "core/math/Vec3.h"

#include "core/time/Result.h"

namespace openride::app {

struct ScenarioInput {
  enum class Kind { Press, Release, Click, Type, Focus, Scroll, Place, Joystick, KeyDown, KeyUp };
  double at = 0;        // game seconds from the start of the run
  Kind kind = Kind::Press;
  /// Interface element (press, release, click, scroll, the "into" of type) or key name (keyDown, keyUp).
  std::string name;
  std::string text;     // typed text (type)
  Vec2 joystick;        // horizontal, vertical, each -1..1 (joystick)
  bool focused = true;  // the application has focus afterwards (focus)
  float scroll = 0;     // vertical position, 0 at the content's bottom to 1 at its top (scroll)
  Vec3 position;        // where the local bike is put (place), metres
  float yaw = 0;        // its heading there (place), degrees about the vertical
  float pitch = 0;      // its nose-down tilt there (place), degrees about its side axis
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

/// A watched value as the file names it, with the line that names it.
struct ScenarioWatch {
  std::string name;  // "Class.field", "Class.record.field", "Class:NAME.field" or "Object:NAME.active"
  int line = 0;
};

struct Scenario {
  double seconds = 0;                     // length of the run, game seconds
  double frameDelta = 1.0 / 60;           // seconds per frame
  int every = 1;                          // frames between telemetry lines
  bool realtime = false;                  // frames paced to the wall clock (rooms of several processes)
  std::vector<ScenarioPref> prefs;        // written before the scene loads, in file order
  std::vector<ScenarioWatch> watch;       // reported under "watch" on every line
  std::vector<std::string> watchPrefs;    // preference keys reported under "prefs" on every line
  std::vector<ScenarioInput> input;       // sorted by time; equal times keep file order

  /// Frames the run lasts: seconds / frameDelta, rounded.
  long frameCount() const;
};

/// NAME of an "Object:NAME.active" watch; nullopt for a component watch, an
/// empty text for one that starts "Object:" but is not of that form.
std::optional<std::string> watchedObjectName(const std::string& watch);

/// The parts of a "Class:NAME.field" watch: the Class component on the object
/// NAME (a name without dots, or a path). `field` may be "record.field".
/// Nullopt for other watches; empty parts for a malformed one.
struct ComponentOnObjectWatch {
  std::string type, object, field;
};
std::optional<ComponentOnObjectWatch> watchedComponentOnObject(const std::string& watch);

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
