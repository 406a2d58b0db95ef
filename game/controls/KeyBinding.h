#pragma once
// A keyboard key as a scene-set field, written by its name ("W", "Space",
// "Left") so that scene files stay readable.
#include "core/input/Input.h"
#include "core/input/Key.h"
#include "core/reflect/FieldCodec.h"

namespace openride::controls {

struct KeyBinding {
  Key key = Key::Unknown;
  /// Held this frame; an unset binding never is.
  bool held() const { return key != Key::Unknown && Input::key(key); }
  bool operator==(const KeyBinding&) const = default;
};

}  // namespace openride::controls

namespace openride {

template <>
struct FieldCodec<controls::KeyBinding> {
  static bool read(const Json& j, controls::KeyBinding& v, const FieldContext& c) {
    if (j.is_null()) {
      v.key = Key::Unknown;
      return true;
    }
    if (j.is_string()) {
      Key k = keyFromName(j.get<std::string>());
      if (k != Key::Unknown) {
        v.key = k;
        return true;
      }
      c.error("expects a key name such as \"W\", \"Space\" or \"Left\", got " + describeJson(j));
      return false;
    }
    c.error("expects a key name such as \"W\", \"Space\" or \"Left\", got " + describeJson(j));
    return false;
  }
  static Json write(const controls::KeyBinding& v, const FieldContext&) {
    if (v.key == Key::Unknown) return nullptr;
    return keyName(v.key);
  }
};

}  // namespace openride
