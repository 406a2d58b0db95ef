#pragma once
// `openride --headless --scene NAME --scenario FILE.json`: writes the
// scenario's preferences, loads the scene, plays the scripted inputs at their
// times across whatever scenes they lead to, and prints one JSON telemetry
// line per `every` frames on stdout, with an error line for each mistake of
// the script found on the way.
#include <iosfwd>
#include <string>

namespace openride {
class Engine;
class HeadlessPlatform;
}  // namespace openride

namespace openride::app {

/// Exit codes: 0 the run went through; 3 it ran to its end past errors (an
/// element missing when pressed, a watched field its type lacks: each an
/// error line); 2 a bad scenario file (message on stderr naming the line) or
/// an unknown scene; 1 the scene failed to load. An empty `sceneName` starts
/// in the first scene of the list.
/// Uses the engine's HeadlessPlatform service, or installs one for the ride
/// when no platform is installed (1, with a message, when another one is).
int runScenario(Engine& engine, const std::string& scenarioPath, const std::string& sceneName);
/// The same on a given headless platform, with the telemetry going to `out`.
int runScenario(Engine& engine, HeadlessPlatform& platform, const std::string& scenarioPath,
                const std::string& sceneName, std::ostream& out);

}  // namespace openride::app
