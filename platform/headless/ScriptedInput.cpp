#include "platform/headless/ScriptedInput.h"

#include <algorithm>

#include "core/gui/GuiElement.h"
#include "core/gui/GuiSystem.h"
#include "core/gui/RectLayout.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"

namespace openride {

void ScriptedInput::add(Step s) {
  // Keep the unplayed steps sorted by time; equal times keep the order they were added in.
  auto pos = std::upper_bound(steps_.begin() + static_cast<std::ptrdiff_t>(next_), steps_.end(), s.at,
                              [](double t, const Step& x) { return t < x.at; });
  steps_.insert(pos, std::move(s));
}

void ScriptedInput::clickElement(double at, const std::string& path, int id) {
  pressElement(at, path, id);
  releaseElement(at + 1e-4, path, id);  // the next frame: a release apart from its press
}

void ScriptedInput::pressElement(double at, SceneObject& element, int id) {
  Step s{at, Kind::PressElement, input::Key::Unknown, id, {}, element.transform().path()};
  s.element = Ref<SceneObject>(&element);
  s.byObject = true;
  add(std::move(s));
}

Result<Vec2> ScriptedInput::elementCentre(Engine& engine, const Step& step) {
  const std::string& path = step.text;
  SceneObject* object = step.byObject ? step.element.get() : engine.findObject(path);
  if (!object || !object->isActiveInTree()) {
    return Result<Vec2>::failure("script", "no visible interface element at " + path);
  }
  if (gui::GuiSystem* gui = engine.service<gui::GuiSystem>()) gui->layout();
  if (auto* e = object->component<gui::GuiElement>()) return e->rect().center();
  if (auto* r = object->component<gui::RectLayout>()) return r->screenRect().center();
  return Result<Vec2>::failure("script", path + " is not an interface element");
}

void ScriptedInput::apply(double now, Engine& engine, input::InputState& input) {
  // One press or release per pointer per frame, so that a click is two frames
  // apart as it is for a finger; everything else due is played at once.
  std::vector<int> touched;
  while (next_ < steps_.size() && steps_[next_].at <= now + 1e-9) {
    Step& s = steps_[next_];
    bool pointerStep = s.kind == Kind::Press || s.kind == Kind::Release || s.kind == Kind::PressElement ||
                       s.kind == Kind::ReleaseElement;
    if (pointerStep && std::find(touched.begin(), touched.end(), s.id) != touched.end()) break;
    ++next_;
    Vec2 at = s.position;
    switch (s.kind) {
      case Kind::KeyDown: input.setKey(s.key, true); break;
      case Kind::KeyUp: input.setKey(s.key, false); break;
      case Kind::Press: input.pointerPress(s.id, at); break;
      case Kind::Move:
        // Pointer 0 is the mouse: moving it is also the mouse's relative motion.
        if (s.id == 0) input.addMouseDelta(at - input.mousePosition());
        input.pointerMove(s.id, at);
        break;
      case Kind::Release: input.pointerRelease(s.id, at); break;
      case Kind::PressElement: {
        Result<Vec2> centre = elementCentre(engine, s);
        if (centre) {
          input.pointerPress(s.id, centre.value());
        } else {
          // A script that misses carries on, and the run reports every miss at its end.
          errors_.push_back(centre.message());
          log::warn("script: ", errors_.back());
        }
        break;
      }
      case Kind::ReleaseElement: {
        // Release where the finger is; an element that moved or vanished does not move the finger.
        input::Touch t;
        for (int i = 0; i < input.touchCount(); ++i) {
          if (input.touch(i).id == s.id) t = input.touch(i);
        }
        input.pointerRelease(s.id, t.position);
        break;
      }
      case Kind::Type: input.addText(s.text); break;
      case Kind::FocusGained: engine.setFocus(true); break;
      case Kind::FocusLost: engine.setFocus(false); break;
    }
    if (pointerStep) touched.push_back(s.id);
  }
}

}  // namespace openride
