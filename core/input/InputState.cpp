/*
 * Gathers raw keyboard, pad and pointer input into one frame's view. beginFrame has to run before
 * the platform feeds new input, since it clears the flags, deltas and events of the last frame.
 * Keyboard and pad readings are stored separately and merged by refreshKeys after each change;
 * pointer calls update the touches and also queue events in order.
 */
#include "core/input/InputState.h"

#include <algorithm>

namespace openride::input {

void InputState::beginFrame() {
  down_.fill(false);
  up_.fill(false);
  events_.clear();
  typed_.clear();
  mouseDelta_ = {};
  // A lifted finger stays listed through the frame it ended in, so readers get to see its Up
  // phase.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == FingerPhase::Up; });
  for (Touch& t : touches_) {
    t.phase = FingerPhase::Still;
    t.delta = {};
  }
}

void InputState::setKey(Key k, bool isDown) {
  if (k == Key::Unknown || k == Key::Count) return;
  keyboard_[index(k)] = isDown;
  refreshKeys();
}

void InputState::addMouseDelta(Vec2 delta) {
  // Depends on the press having been fed first: movement reported before it is dropped.
  if (pointerHeld(0)) mouseDelta_ += delta;
}

void InputState::setGamepadConnected(bool connected) {
  // Wiped before the refresh, so keys that only the pad held go up with their went-up flag raised.
  if (!connected) pad_ = {};
  pad_.connected = connected;
  refreshKeys();
}

void InputState::setPadButton(PadButton button, bool isDown) {
  if (button == PadButton::Count || !pad_.connected) return;
  pad_.buttons[static_cast<std::size_t>(button)] = isDown;
  refreshKeys();
}

void InputState::setPadAxis(PadAxis axis, float value) {
  if (axis == PadAxis::Count || !pad_.connected) return;
  const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
  pad_.axes[static_cast<std::size_t>(axis)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
  refreshKeys();
}

bool InputState::padHolds(Key k, bool withStick) const {
  if (!pad_.connected) return false;
  for (std::size_t b = 0; b < pad_.buttons.size(); ++b) {
    if (pad_.buttons[b] && padKey(static_cast<PadButton>(b)) == k) return true;
  }
  if (k == Key::W) return pad_.axis(PadAxis::RightTrigger) > kTriggerPressed;
  if (k == Key::S) return pad_.axis(PadAxis::LeftTrigger) > kTriggerPressed;
  if (withStick && k == Key::Left) return pad_.axis(PadAxis::LeftX) < -kStickPushed;
  if (withStick && k == Key::Right) return pad_.axis(PadAxis::LeftX) > kStickPushed;
  return false;
}

void InputState::refreshKeys() {
  for (std::size_t i = 1; i < kKeys; ++i) {
    const bool now = keyboard_[i] || padHolds(static_cast<Key>(i), true);
    // Flags are only raised here, so a key tapped within one frame shows both down and up though
    // it is no longer held. A key held by keyboard and pad together goes up only when both let go.
    if (now && !held_[i]) down_[i] = true;
    if (!now && held_[i]) up_[i] = true;
    held_[i] = now;
  }
}

Touch* InputState::findTouch(int id) {
  for (Touch& t : touches_) {
    if (t.id == id && t.phase != FingerPhase::Up) return &t;
  }
  return nullptr;
}

void InputState::pointerPress(int id, Vec2 position) {
  // The ended touch stays in the list as Up beside the new one with the same id; findTouch skips
  // it, so later moves reach the new touch.
  if (findTouch(id)) pointerRelease(id, position);  // a press we never saw end: end it first
  touches_.push_back({id, position, {}, FingerPhase::Down});
  events_.push_back({PointerEvent::Kind::Press, id, position});
  mousePosition_ = position;
}

void InputState::pointerMove(int id, Vec2 position) {
  if (id == 0) mousePosition_ = position;
  Touch* t = findTouch(id);
  if (!t) return;  // hovering: no touch, no drag
  // Adds up over the frame: moves of 3 and 4 pixels give a delta of 7.
  t->delta += position - t->position;
  t->position = position;
  // A finger that went down this frame keeps Down even if it moves, so the press isn't hidden from
  // readers of the phase.
  if (t->phase != FingerPhase::Down) t->phase = FingerPhase::Moving;
  events_.push_back({PointerEvent::Kind::Move, id, position});
}

void InputState::pointerRelease(int id, Vec2 position) {
  Touch* t = findTouch(id);
  if (!t) return;
  t->delta += position - t->position;
  t->position = position;
  t->phase = FingerPhase::Up;
  events_.push_back({PointerEvent::Kind::Release, id, position});
}

bool InputState::pointerHeld(int id) const {
  return std::any_of(touches_.begin(), touches_.end(),
                     [id](const Touch& t) { return t.id == id && t.phase != FingerPhase::Up; });
}

Touch InputState::touch(int i) const {
  if (i < 0 || i >= touchCount()) return {};
  return touches_[static_cast<std::size_t>(i)];
}

float InputState::axisRaw(const std::string& name) const {
  if (name == "Mouse X") return mouseDelta_.x * mouseAxisScale;
  if (name == "Mouse Y") return mouseDelta_.y * mouseAxisScale;
  // The stick's own pushes to the arrows are left out here: its analogue
  // value is added instead, so that half a push steers half way.
  if (name == "Horizontal") {
    const float keys = float(heldWithoutStick(Key::Right) || heldWithoutStick(Key::D)) -
                       float(heldWithoutStick(Key::Left) || heldWithoutStick(Key::A));
    // A stick at 0.6 also holds the Right key, yet gives 0.6 here, not 1. With the D-pad pressed
    // as well, 1.6 is clamped to 1. Opposite keys cancel out.
    return std::clamp(keys + pad_.axis(PadAxis::LeftX), -1.0f, 1.0f);
  }
  if (name == "Vertical") {
    const float keys = float(heldWithoutStick(Key::Up) || heldWithoutStick(Key::W)) -
                       float(heldWithoutStick(Key::Down) || heldWithoutStick(Key::S));
    return std::clamp(keys + pad_.axis(PadAxis::LeftY), -1.0f, 1.0f);
  }
  return 0;
}

}  // namespace openride::input
