#pragma once
// Keys and pointer presses played at given times (seconds of real time since
// the run started), so headless runs and scenario tests can ride and tap
// through menus. Pressing a named element presses the centre of its
// rectangle through the ordinary pointer path: a covering element wins, as
// it would for a finger.
#include <string>
#include <vector>

#include "core/input/InputState.h"
#include "core/scene/Handle.h"
#include "core/time/Result.h"

namespace openride {

class Engine;
class SceneObject;
namespace gui { class GuiSystem; }

class ScriptedInput {
 public:
  void keyDown(double at, input::Key key) { add({at, Kind::KeyDown, key}); }
  void keyUp(double at, input::Key key) { add({at, Kind::KeyUp, key}); }
  void pointerPress(double at, int id, Vec2 position) { add({at, Kind::Press, input::Key::Unknown, id, position}); }
  void pointerDrag(double at, int id, Vec2 position) { add({at, Kind::Move, input::Key::Unknown, id, position}); }
  void pointerRelease(double at, int id, Vec2 position) { add({at, Kind::Release, input::Key::Unknown, id, position}); }
  /// Presses (or releases) the centre of the element on the object at `path` ("Canvas/Menu/Play").
  void pressElement(double at, const std::string& path, int id = 0) {
    add({at, Kind::PressElement, input::Key::Unknown, id, {}, path});
  }
  void releaseElement(double at, const std::string& path, int id = 0) {
    add({at, Kind::ReleaseElement, input::Key::Unknown, id, {}, path});
  }
  /// Presses the element on this very object; one that is hidden or gone by
  /// then is not pressed (and listed in errors()).
  void pressElement(double at, SceneObject& element, int id = 0);
  /// Press and release on the same frame-pair: a click.
  void clickElement(double at, const std::string& path, int id = 0);
  void typeText(double at, const std::string& utf8) { add({at, Kind::Type, input::Key::Unknown, 0, {}, utf8}); }
  /// The window gains (true) or loses (false) focus: components' onFocus.
  void focus(double at, bool hasFocus) { add({at, hasFocus ? Kind::FocusGained : Kind::FocusLost}); }

  /// Feeds everything due by `now` into `input`, in time order (ties in the order added).
  void apply(double now, Engine& engine, input::InputState& input);
  bool finished() const { return next_ >= steps_.size(); }
  /// Steps that could not be played (an element that is missing or hidden).
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  enum class Kind { KeyDown, KeyUp, Press, Move, Release, PressElement, ReleaseElement, Type, FocusGained, FocusLost };
  struct Step {
    double at = 0;
    Kind kind = Kind::Press;
    input::Key key = input::Key::Unknown;
    int id = 0;
    Vec2 position;
    std::string text;  // element path or typed text
    Ref<SceneObject> element;  // the element itself, when `byObject`
    bool byObject = false;
  };
  void add(Step s);
  Result<Vec2> elementCentre(Engine& engine, const Step& step);

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace openride
