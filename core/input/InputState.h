#pragma once
// This frame's keyboard, pointer, touch and game controller state. The
// platform (a window or a script) feeds it during the PlatformEvents stage;
// game code reads it through the Input facade and the interface router
// consumes its pointer events. Screen positions are pixels from the
// bottom-left corner, y up. A held key is held from the keyboard or from the
// pad button that stands for it (padKey), so whatever answers to a key
// answers to the pad as well.
#include <array>
#include <string>
#include <vector>

#include "core/input/Gamepad.h"
#include "core/input/Key.h"
#include "core/math/Vec2.h"

namespace openride::input {

enum class FingerPhase { Down, Moving, Still, Up };

struct Touch {
  int id = 0;         // stable for the life of the finger (the mouse is 0)
  Vec2 position;      // pixels
  Vec2 delta;         // movement since last frame, pixels
  FingerPhase phase = FingerPhase::Down;
};

struct PointerEvent {
  enum class Kind { Press, Move, Release };
  Kind kind = Kind::Press;
  int id = 0;
  Vec2 position;
};

class InputState {
 public:
  /// Starts a frame: went-down and went-up flags, deltas, typed text and
  /// this frame's pointer events are cleared; ended touches are dropped.
  void beginFrame();

  // Fed by the platform.
  void setKey(Key key, bool down);
  void pointerPress(int id, Vec2 position);
  void pointerMove(int id, Vec2 position);
  void pointerRelease(int id, Vec2 position);
  /// Relative mouse movement in pixels (the "Mouse X"/"Mouse Y" axes). The
  /// mouse is a finger only while its button is held (pointer 0 pressed):
  /// moving it with no button held turns nothing.
  void addMouseDelta(Vec2 delta);
  /// A game controller came or went; going clears its readings (and the keys it held).
  void setGamepadConnected(bool connected);
  /// Readings of a pad that is not connected are ignored.
  void setPadButton(PadButton button, bool down);
  /// Sticks in -1..1 (y up), triggers in 0..1; values outside are clamped.
  void setPadAxis(PadAxis axis, float value);
  /// UTF-8 text typed this frame, for the focused text input.
  void addText(const std::string& utf8) { typed_ += utf8; }
  void setScreenSize(int width, int height) { width_ = width; height_ = height; }

  // Read by the game.
  bool key(Key k) const { return held_[index(k)]; }
  bool keyDown(Key k) const { return down_[index(k)]; }
  bool keyUp(Key k) const { return up_[index(k)]; }
  /// "Mouse X", "Mouse Y" (unsmoothed, in the units of the mouse delta scaled
  /// by `mouseAxisScale`), "Horizontal", "Vertical" (arrows/WASD and the
  /// D-pad, plus the pad's left stick, -1..1); 0 for unknown names.
  float axisRaw(const std::string& name) const;
  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// Fingers in the order they went down; index past the end gives a default touch.
  Touch touch(int index) const;
  bool pointerHeld(int id) const;
  Vec2 mousePosition() const { return mousePosition_; }
  const Gamepad& gamepad() const { return pad_; }
  const std::vector<PointerEvent>& pointerEvents() const { return events_; }
  const std::string& typedText() const { return typed_; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  /// Pixels of mouse movement per unit of the "Mouse X"/"Mouse Y" axes.
  float mouseAxisScale = 0.1f;

 private:
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  Touch* findTouch(int id);
  /// Held from the pad; the stick's pushes count only with `withStick`.
  bool padHolds(Key k, bool withStick) const;
  bool heldWithoutStick(Key k) const { return keyboard_[index(k)] || padHolds(k, false); }
  /// Recomputes every key from the keyboard and the pad, raising went-down/up flags.
  void refreshKeys();

  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> keyboard_{};
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> up_{};
  std::vector<Touch> touches_;
  std::vector<PointerEvent> events_;
  std::string typed_;
  Vec2 mouseDelta_;
  Vec2 mousePosition_;
  Gamepad pad_;
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace openride::input
