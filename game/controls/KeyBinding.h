#pragma once
// A keyboard key as a scene-set field, written by its name ("W", "Space",
// "Left") so that scene files stay readable.
#include <string>

#include "core/input/Input.h"
#include "core/input/Key.h"
#include "core/time/Result.h"

namespace openride::controls {

struct KeyBinding {
  input::Key key = input::Key::Unknown;
  /// Held this frame; an unset binding never is.
  bool held() const { return key != input::Key::Unknown && input::Input::key(key); }
  bool operator==(const KeyBinding&) const = default;

  // Written in files as the key's name; an unset binding as nothing.
  static constexpr const char* kTextForm = "a key name such as \"W\", \"Space\" or \"Left\"";
  std::string toText() const { return key == input::Key::Unknown ? std::string() : input::keyName(key); }
  static Result<KeyBinding> fromText(const std::string& name) {
    input::Key k = input::keyFromName(name);
    if (k == input::Key::Unknown) return Result<KeyBinding>::failure("content", std::string("expects ") + kTextForm);
    return KeyBinding{k};
  }
};

}  // namespace openride::controls
