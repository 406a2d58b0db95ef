#pragma once
// What game code calls for keys, axes and touches: Input::key(Key::W),
// Input::keyDown("Space"), Input::axisRaw("Mouse X"), Input::touch(0).
// Reads the current engine's InputState; with none installed every query is
// neutral (nothing held, no touches).
#include <string>

#include "core/input/InputState.h"

namespace openride::input {

class Input {
 public:
  static bool key(Key k);
  static bool key(const std::string& name) { return key(keyFromName(name)); }
  static bool keyDown(Key k);
  static bool keyDown(const std::string& name) { return keyDown(keyFromName(name)); }
  static bool keyUp(Key k);
  static bool keyUp(const std::string& name) { return keyUp(keyFromName(name)); }
  static float axisRaw(const std::string& axis);
  static int touchCount();
  static Touch touch(int index);
  static Vec2 mousePosition();
  /// The game controller's readings; a disconnected, neutral pad without one.
  static Gamepad gamepad();
  /// The installed state, or null.
  static const InputState* state();
};

/// Size of the window (or of the headless screen) in pixels.
class Screen {
 public:
  static int width();
  static int height();
};

}  // namespace openride::input
