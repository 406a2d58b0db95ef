#include "app/ScenarioInputPlayer.h"

#include "app/ScenarioElements.h"
#include "app/TelemetryLine.h"
#include "core/gui/FloatingJoystick.h"
#include "core/gui/GuiSystem.h"
#include "core/gui/ScrollList.h"
#include "core/gui/TextInput.h"
#include "core/input/Key.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "game/bike/fisicaBIKES.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride::app {

namespace {

// The joystick's finger, apart from the one finger per named element, so
// that steering and throttle can be held together.
constexpr int kJoystickFinger = 100;

}  // namespace

ScenarioInputPlayer::ScenarioInputPlayer(Engine& engine, HeadlessPlatform& platform, const Scenario& scenario,
                                         std::string file)
    : engine_(engine), platform_(platform), scenario_(scenario), file_(std::move(file)),
      frameDelta_(scenario.frameDelta) {}

void ScenarioInputPlayer::queueDue(double runTime, double frameRealTime, std::vector<std::string>& errors) {
  rememberRestPoses();
  while (next_ < scenario_.input.size() && scenario_.input[next_].at <= runTime + 1e-9) {
    play(scenario_.input[next_++], frameRealTime, errors);
  }
}

void ScenarioInputPlayer::rememberRestPoses() {
  bike::fisicaBIKES* bike = localBike(engine_);
  if (!bike || restBike_.get() == bike) return;
  restBike_ = Ref<bike::fisicaBIKES>(bike);
  restPoses_.clear();
  const Transform& root = bike->transform();
  const Quat toRoot = root.rotation().inverse();
  for (physics::RigidBody* body : bike->object().componentsInSubtree<physics::RigidBody>(true)) {
    const Transform& t = body->transform();
    restPoses_.push_back({Ref<physics::RigidBody>(body), root.toLocalPoint(t.position()), toRoot * t.rotation()});
  }
}

std::string ScenarioInputPlayer::where(const ScenarioInput& in) const {
  return file_ + ":" + std::to_string(in.line) + ": ";
}

SceneObject* ScenarioInputPlayer::element(const ScenarioInput& in, std::vector<std::string>& errors) {
  FoundObject found = findElement(engine_, in.name);
  if (!found.object) errors.push_back(where(in) + found.error);
  return found.object;
}

void ScenarioInputPlayer::play(const ScenarioInput& in, double at, std::vector<std::string>& errors) {
  ScriptedInput& script = platform_.script();
  // Steps a frame apart, as a finger's press and release or a key's down and up are.
  const double nextFrame = at + frameDelta_;
  switch (in.kind) {
    case ScenarioInput::Kind::KeyDown: script.keyDown(at, input::keyFromName(in.name)); break;
    case ScenarioInput::Kind::KeyUp: script.keyUp(at, input::keyFromName(in.name)); break;
    case ScenarioInput::Kind::Focus: script.focus(at, in.focused); break;
    case ScenarioInput::Kind::Press:
      if (SceneObject* e = element(in, errors)) script.pressElement(at, *e, fingerFor(in.name));
      break;
    case ScenarioInput::Kind::Release: {
      // The finger comes up even when its element has gone: it must not stay down.
      SceneObject* e = element(in, errors);
      script.releaseElement(at, e ? e->transform().path() : in.name, fingerFor(in.name));
      break;
    }
    case ScenarioInput::Kind::Click:
      if (SceneObject* e = element(in, errors)) {
        script.pressElement(at, *e, fingerFor(in.name));
        script.releaseElement(nextFrame, e->transform().path(), fingerFor(in.name));
      }
      break;
    case ScenarioInput::Kind::Type:
      // A tap gives the field the keyboard; the text arrives with the
      // release's frame, and Enter ends the edit as the keyboard's key does.
      if (SceneObject* e = element(in, errors)) {
        if (!e->component<gui::TextInput>()) {
          errors.push_back(where(in) + "\"" + in.name + "\" is not a text input field");
          break;
        }
        script.pressElement(at, *e, fingerFor(in.name));
        script.releaseElement(nextFrame, e->transform().path(), fingerFor(in.name));
        if (!in.text.empty()) script.typeText(nextFrame, in.text);
        script.keyDown(nextFrame, input::Key::Enter);
        script.keyUp(nextFrame + frameDelta_, input::Key::Enter);
      }
      break;
    case ScenarioInput::Kind::Scroll:
      if (SceneObject* e = element(in, errors)) {
        if (auto* list = e->component<gui::ScrollList>()) list->setVerticalPosition(in.scroll);
        else errors.push_back(where(in) + "\"" + in.name + "\" is not a scroll list");
      }
      break;
    case ScenarioInput::Kind::Place: place(in, errors); break;
    case ScenarioInput::Kind::Joystick: moveJoystick(in, at, errors); break;
  }
}

// The stick reads a finger's offset from where it landed, so the finger
// lands on the stick's area once and then moves to the asked-for offset.
void ScenarioInputPlayer::moveJoystick(const ScenarioInput& in, double at, std::vector<std::string>& errors) {
  auto* stick = engine_.findFirst<gui::FloatingJoystick>();
  if (!stick) {
    errors.push_back(where(in) + "no visible floating joystick in scene \"" + engine_.scenes().activeName() + "\"");
    return;
  }
  if (gui::GuiSystem* gui = engine_.service<gui::GuiSystem>()) gui->layout();
  ScriptedInput& script = platform_.script();
  if (joystick_.get() != stick) {
    joystickCentre_ = stick->rect().center();
    script.pointerPress(at, kJoystickFinger, joystickCentre_);
    joystick_ = Ref<gui::FloatingJoystick>(stick);
  }
  const float radius = stick->backgroundSize * 0.5f * stick->scale();
  script.pointerDrag(at, kJoystickFinger, joystickCentre_ + in.joystick * radius);
}

// As a respawn does: the bike upright at the heading, its bodies where they
// sit at rest relative to it, nothing moving.
void ScenarioInputPlayer::place(const ScenarioInput& in, std::vector<std::string>& errors) {
  bike::fisicaBIKES* bike = localBike(engine_);
  if (!bike) {
    errors.push_back(where(in) + "no local bike to place in scene \"" + engine_.scenes().activeName() + "\"");
    return;
  }
  const Quat heading = Quat::euler({in.pitch, in.yaw, 0});
  bike->transform().setPositionAndRotation(in.position, heading);
  for (const RestPose& rest : restPoses_) {
    physics::RigidBody* body = rest.body.get();
    if (!body) continue;
    if (&body->object() != &bike->object()) {
      body->transform().setPositionAndRotation(in.position + heading * rest.position, heading * rest.rotation);
    }
  }
  for (physics::RigidBody* body : bike->object().componentsInSubtree<physics::RigidBody>(true)) {
    body->setVelocity({});
    body->setAngularVelocity({});
    body->wakeUp();
  }
}

int ScenarioInputPlayer::fingerFor(const std::string& name) {
  auto it = fingers_.find(name);
  if (it != fingers_.end()) return it->second;
  int id = static_cast<int>(fingers_.size()) + 1;
  fingers_[name] = id;
  return id;
}

}  // namespace openride::app
