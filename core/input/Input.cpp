/*
 * Forwards input and screen queries to the InputState service of the current engine. It is looked
 * up on every call and nothing is cached, so a change of engine takes effect at once.
 */
#include "core/input/Input.h"

#include "core/scene/Engine.h"

namespace openride::input {

const InputState* Input::state() {
  // Has to come first: the current engine is asked for only once one is known to exist.
  if (!Engine::hasCurrent()) return nullptr;
  return Engine::current().service<InputState>();
}

bool Input::key(Key k) {
  const InputState* s = state();
  return s && s->key(k);
}
bool Input::keyDown(Key k) {
  const InputState* s = state();
  return s && s->keyDown(k);
}
bool Input::keyUp(Key k) {
  const InputState* s = state();
  return s && s->keyUp(k);
}
float Input::axisRaw(const std::string& axis) {
  const InputState* s = state();
  return s ? s->axisRaw(axis) : 0.f;
}
int Input::touchCount() {
  const InputState* s = state();
  return s ? s->touchCount() : 0;
}
Touch Input::touch(int index) {
  const InputState* s = state();
  return s ? s->touch(index) : Touch{};
}
Vec2 Input::mousePosition() {
  const InputState* s = state();
  return s ? s->mousePosition() : Vec2{};
}

Gamepad Input::gamepad() {
  const InputState* s = state();
  return s ? s->gamepad() : Gamepad{};
}

int Screen::width() {
  const InputState* s = Input::state();
  // Same as InputState's initial width, so the size doesn't jump when a state is installed before
  // the window reports its own.
  return s ? s->screenWidth() : 1280;
}
int Screen::height() {
  const InputState* s = Input::state();
  return s ? s->screenHeight() : 720;
}

}  // namespace openride::input
