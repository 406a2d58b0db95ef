#include "core/input/InputState.h"

#include <algorithm>

namespace openride::input {

void InputState::beginFrame() {
  down_.fill(false);
  up_.fill(false);
  events_.clear();
  typed_.clear();
  mouseDelta_ = {};
  std::erase_if(touches_, [](const Touch& t) { return t.phase == FingerPhase::Up; });
  for (Touch& t : touches_) {
    t.phase = FingerPhase::Still;
    t.delta = {};
  }
}

void InputState::setKey(Key k, bool isDown) {
  if (k == Key::Unknown || k == Key::Count) return;
  std::size_t i = index(k);
  if (isDown && !held_[i]) down_[i] = true;
  if (!isDown && held_[i]) up_[i] = true;
  held_[i] = isDown;
}

Touch* InputState::findTouch(int id) {
  for (Touch& t : touches_) {
    if (t.id == id && t.phase != FingerPhase::Up) return &t;
  }
  return nullptr;
}

void InputState::pointerPress(int id, Vec2 position) {
  if (findTouch(id)) pointerRelease(id, position);  // a press we never saw end: end it first
  touches_.push_back({id, position, {}, FingerPhase::Down});
  events_.push_back({PointerEvent::Kind::Press, id, position});
  mousePosition_ = position;
}

void InputState::pointerMove(int id, Vec2 position) {
  if (id == 0) mousePosition_ = position;
  Touch* t = findTouch(id);
  if (!t) return;  // hovering: no touch, no drag
  t->delta += position - t->position;
  t->position = position;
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
  if (name == "Horizontal") {
    return float(key(Key::Right) || key(Key::D)) - float(key(Key::Left) || key(Key::A));
  }
  if (name == "Vertical") return float(key(Key::Up) || key(Key::W)) - float(key(Key::Down) || key(Key::S));
  return 0;
}

}  // namespace openride::input
