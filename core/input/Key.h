#pragma once
// Keyboard keys by the names game code and scripts use ("W", "Space", "Left", "Escape", ...).
#include <string>
#include <string_view>

namespace openride::input {

enum class Key {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  Left, Right, Up, Down,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count,
};

/// "W", "w", "Space", "space", "LeftShift", "Return" (= Enter), "0"; Unknown for anything else.
Key keyFromName(std::string_view name);
/// The canonical name: keyFromName(keyName(k)) == k.
std::string keyName(Key key);

}  // namespace openride::input
