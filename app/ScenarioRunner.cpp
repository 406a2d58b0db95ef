/*
 * Runs a scripted ride frame by frame. The script and the scene name are checked first, then the
 * preferences are stored, the scene is loaded, and a loop queues inputs, steps the engine and
 * prints telemetry. The input player and the telemetry add to one error list, which is printed and
 * emptied after each has had its turn, and the exit code remembers whether it ever held anything.
 * The shorter overload settles which platform to use and passes on standard output.
 */
#include "app/ScenarioRunner.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "app/Scenario.h"
#include "app/ScenarioInputPlayer.h"
#include "app/TelemetryLine.h"
#include "core/input/InputState.h"
#include "core/input/Key.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/scene/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride::app {

namespace {

void writePrefs(const Scenario& scenario) {
  for (const ScenarioPref& p : scenario.prefs) {
    switch (p.type) {
      case ScenarioPref::Type::Int: prefs::Preferences::setInt(p.key, p.intValue); break;
      case ScenarioPref::Type::Float: prefs::Preferences::setFloat(p.key, p.floatValue); break;
      case ScenarioPref::Type::String: prefs::Preferences::setString(p.key, p.stringValue); break;
    }
  }
}

}  // namespace

int runScenario(Engine& engine, HeadlessPlatform& platform, const std::string& scenarioPath,
                const std::string& sceneName, std::ostream& out) {
  ScenarioNames names;
  names.isKey = [](const std::string& k) { return input::keyFromName(k) != input::Key::Unknown; };
  names.isComponent = [](const std::string& c) { return ComponentRegistry::instance().find(c) != nullptr; };
  Result<Scenario> loaded = loadScenario(scenarioPath, names);
  if (!loaded) {
    std::cerr << "openride: " << loaded.message() << "\n";
    return 2;
  }
  // Points into `loaded`, which must outlive the player and the telemetry: both keep a reference
  // to the scenario, not a copy.
  const Scenario* scenario = &loaded.value();
  const std::string scene = sceneName.empty() && engine.scenes().count() > 0 ? engine.scenes().nameAt(0) : sceneName;
  if (!engine.scenes().indexOf(scene)) {
    std::cerr << "openride: no scene \"" << scene << "\" in the scene list\n";
    return 2;
  }
  // Comes after both checks, so a run refused with code 2 leaves the stored preferences as they
  // were.
  writePrefs(*scenario);
  if (Result<Done> sceneLoaded = engine.scenes().loadNow(scene); !sceneLoaded) {
    std::cerr << "openride: " << sceneLoaded.message() << " (see the log)\n";
    return 1;
  }

  ScenarioInputPlayer player(engine, platform, *scenario, scenarioPath);
  Telemetry telemetry(*scenario, scenarioPath);
  std::vector<std::string> errors = telemetry.checkWatches();
  bool anyError = false;
  // Emptying the list prints each message once; `anyError` stays set, so one early mistake still
  // gives exit code 3.
  auto writeErrors = [&](double t) {
    for (const std::string& e : errors) out << errorLine(t, e).dump() << "\n";
    anyError = anyError || !errors.empty();
    errors.clear();
  };
  writeErrors(0);
  const long frames = scenario->frameCount();
  const float dt = static_cast<float>(scenario->frameDelta);
  const auto wallStart = std::chrono::steady_clock::now();
  for (long frame = 1; frame <= frames && !engine.quitRequested(); ++frame) {
    // Multiplied from the frame number rather than summed, so rounding does not build up over a
    // long run. With a delta of 0.02 and `every` 5, the first telemetry line is frame 5 at t =
    // 0.1.
    const double runTime = static_cast<double>(frame) * scenario->frameDelta;
    // The script plays steps by the real time the frame will report.
    player.queueDue(runTime, engine.time().realNow() + dt * 0.5, errors);
    writeErrors(runTime);
    engine.runFrame(dt);
    // A room of several processes must run at the speed of the clock the network keeps.
    if (scenario->realtime)
      std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(runTime)));
    if (frame % scenario->every == 0) {
      nlohmann::json line = telemetry.line(engine, runTime, frame, errors);
      // Problems met while building the line are printed ahead of it, with the same t.
      writeErrors(runTime);
      out << line.dump() << "\n";
    }
  }
  out.flush();
  if (anyError) std::cerr << "openride: " << scenarioPath << ": the run met errors (see the \"error\" lines)\n";
  return anyError ? 3 : 0;
}

int runScenario(Engine& engine, const std::string& scenarioPath, const std::string& sceneName) {
  std::unique_ptr<HeadlessPlatform> own;
  HeadlessPlatform* platform = engine.service<HeadlessPlatform>();
  if (!platform) {
    // A second platform beside an installed one would route every press twice.
    if (engine.service<input::InputState>()) {
      std::cerr << "openride: a scenario needs the headless platform; register it with "
                   "engine.setService<HeadlessPlatform>() or install no other platform\n";
      return 1;
    }
    // `own` keeps the installed platform alive until the run returns.
    own = installHeadless(engine);
    platform = own.get();
  }
  return runScenario(engine, *platform, scenarioPath, sceneName, std::cout);
}

}  // namespace openride::app
