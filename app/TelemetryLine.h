#pragma once
// One line of a scripted ride's output: where the local rider's bike is and
// what it is doing, plus the watched fields of its components.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace openride {
class SceneObject;
namespace bike {
class fisicaBIKES;
}
}  // namespace openride

namespace openride::app {

/// {"t", "frame", "pos", "vel", "speed", "euler", "gear", "gearRatio",
/// "airborne", "wheelie", "stunt", "watch"}; the bike's values are null
/// while there is no bike.
nlohmann::json telemetryLine(double t, long frame, const bike::fisicaBIKES* bike, const std::vector<std::string>& watch);

/// The value of a "Class.field" (or "Class.record.field") on the first
/// component of that type on `root` or its descendants, as its scene-file
/// JSON; null when there is no such component or field.
nlohmann::json watchedValue(const SceneObject& root, const std::string& watch);

}  // namespace openride::app
