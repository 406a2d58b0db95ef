#include "app/ScenarioRunner.h"

#include <iostream>
#include <map>
#include <memory>

#include "app/Scenario.h"
#include "app/TelemetryLine.h"
#include "core/gui/FloatingJoystick.h"
#include "core/gui/GuiSystem.h"
#include "core/input/InputState.h"
#include "core/input/Key.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/scene/Engine.h"
#include "game/bike/fisicaBIKES.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride::app {

namespace {

// Plays a scenario's inputs into the headless platform's script, each on the
// first frame that reaches its time. Every named element gets a finger of its
// own so that throttle and steering can be held together.
class InputPlayer {
 public:
  InputPlayer(Engine& engine, HeadlessPlatform& platform, const Scenario& scenario, const std::string& file)
      : engine_(engine), platform_(platform), scenario_(scenario), file_(file) {}

  /// Queues every input due by ride time `rideTime` for the frame about to run.
  void queueDue(double rideTime, double frameRealTime) {
    while (next_ < scenario_.input.size() && scenario_.input[next_].at <= rideTime + 1e-9) {
      play(scenario_.input[next_++], frameRealTime);
    }
  }

 private:
  static constexpr int kJoystickFinger = 100;

  void play(const ScenarioInput& in, double at) {
    ScriptedInput& script = platform_.script();
    switch (in.kind) {
      case ScenarioInput::Kind::KeyDown: script.keyDown(at, input::keyFromName(in.name)); break;
      case ScenarioInput::Kind::KeyUp: script.keyUp(at, input::keyFromName(in.name)); break;
      case ScenarioInput::Kind::Press:
      case ScenarioInput::Kind::Release: {
        SceneObject* element = engine_.findObject(in.name);
        if (!element) {
          skip(in, "no visible interface element named \"" + in.name + "\"");
          return;
        }
        std::string path = element->transform().path();
        if (in.kind == ScenarioInput::Kind::Press) script.pressElement(at, path, fingerFor(in.name));
        else script.releaseElement(at, path, fingerFor(in.name));
        break;
      }
      case ScenarioInput::Kind::Joystick: moveJoystick(in, at); break;
    }
  }

  // The stick reads a finger's offset from where it landed, so the finger
  // lands on the stick's area once and then moves to the asked-for offset.
  void moveJoystick(const ScenarioInput& in, double at) {
    auto* stick = engine_.findFirst<gui::FloatingJoystick>();
    if (!stick) {
      skip(in, "the scene has no visible floating joystick");
      return;
    }
    if (gui::GuiSystem* gui = engine_.service<gui::GuiSystem>()) gui->layout();
    ScriptedInput& script = platform_.script();
    if (!joystickDown_) {
      joystickCentre_ = stick->rect().center();
      script.pointerPress(at, kJoystickFinger, joystickCentre_);
      joystickDown_ = true;
    }
    const float radius = stick->backgroundSize * 0.5f * stick->scale();
    script.pointerDrag(at, kJoystickFinger, joystickCentre_ + in.joystick * radius);
  }

  int fingerFor(const std::string& name) {
    auto it = fingers_.find(name);
    if (it != fingers_.end()) return it->second;
    int id = static_cast<int>(fingers_.size()) + 1;
    fingers_[name] = id;
    return id;
  }

  void skip(const ScenarioInput& in, const std::string& why) {
    std::cerr << file_ << ":" << in.line << ": " << why << " at " << in.at << " s; input skipped\n";
  }

  Engine& engine_;
  HeadlessPlatform& platform_;
  const Scenario& scenario_;
  std::string file_;
  std::size_t next_ = 0;
  std::map<std::string, int> fingers_;
  bool joystickDown_ = false;
  Vec2 joystickCentre_;
};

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
  const Scenario* scenario = &loaded.value();
  if (!engine.scenes().indexOf(sceneName)) {
    std::cerr << "openride: no scene \"" << sceneName << "\" in the scene list\n";
    return 2;
  }
  writePrefs(*scenario);
  if (Result<Done> loaded = engine.scenes().loadNow(sceneName); !loaded) {
    std::cerr << "openride: " << loaded.message() << " (see the log)\n";
    return 1;
  }

  InputPlayer player(engine, platform, *scenario, scenarioPath);
  const long frames = scenario->frameCount();
  const float dt = static_cast<float>(scenario->frameDelta);
  for (long frame = 1; frame <= frames && !engine.quitRequested(); ++frame) {
    const double rideTime = static_cast<double>(frame) * scenario->frameDelta;
    // The script plays steps by the real time the frame will report.
    player.queueDue(rideTime, engine.time().realNow() + dt * 0.5);
    engine.runFrame(dt);
    if (frame % scenario->every == 0) {
      out << telemetryLine(rideTime, frame, bike::fisicaBIKES::Owner.get(), scenario->watch).dump() << "\n";
    }
  }
  out.flush();
  return 0;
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
    own = installHeadless(engine);
    platform = own.get();
  }
  return runScenario(engine, *platform, scenarioPath, sceneName, std::cout);
}

}  // namespace openride::app
