#pragma once
// The lines a scripted run prints, one JSON object each: the frame's state
// (the scene, every bike, the local rider's bike in detail, watched fields and
// preferences), and error lines for what the script got wrong.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Scenario.h"

namespace openride {
class Component;
class Engine;
namespace bike {
class fisicaBIKES;
}
}  // namespace openride

namespace openride::app {

/// The local player's bike: fisicaBIKES::Owner, else the first bike this peer owns; null when there is none.
bike::fisicaBIKES* localBike(Engine& engine);

/// {"t", "error"}: a mistake of the script, found while it runs.
nlohmann::json errorLine(double t, const std::string& message);

class Telemetry {
 public:
  /// `file` prefixes the messages about the scenario's watches.
  Telemetry(const Scenario& scenario, std::string file);

  /// Watches naming a field their component type does not have, found on a
  /// default instance before anything runs (and not reported again).
  std::vector<std::string> checkWatches();

  /// {"t", "frame", "scene", "pos", "vel", "speed", "euler", "gear",
  /// "gearRatio", "airborne", "wheelie", "stunt", "bikes", "watch"} and, when
  /// preferences are watched, "prefs". The local bike's values are null while
  /// there is none; so is a watched value nothing in the scene carries yet.
  /// Problems met on the way go to `errors`, each watch's once.
  nlohmann::json line(Engine& engine, double t, long frame, std::vector<std::string>& errors);

 private:
  nlohmann::json watched(Engine& engine, const ScenarioWatch& w, bike::fisicaBIKES* bike,
                         std::vector<std::string>& errors);
  nlohmann::json watchedOnObject(Engine& engine, const ScenarioWatch& w, const ComponentOnObjectWatch& on,
                                 std::vector<std::string>& errors);
  void reportOnce(const ScenarioWatch& w, const std::string& what, std::vector<std::string>& errors);

  const Scenario& scenario_;
  std::string file_;
  std::set<std::string> reported_;
};

}  // namespace openride::app
