#include "game/controls/ControleCelular.h"

#include "core/input/Input.h"
#include "core/math/MathUtil.h"
#include "core/gui/FloatingJoystick.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"
#include "game/bike/AxisFollow.h"
#include "game/bike/fisicaBIKES.h"
#include "game/controls/MobileButtonHandler.h"

namespace openride::controls {

namespace {

MobileButtonHandler* handlerTagged(std::string_view tag) {
  SceneObject* o = Engine::current().findWithTag(tag);
  return o ? o->component<MobileButtonHandler>() : nullptr;
}

void findByNameIfUnset(Ref<MobileButtonHandler>& button, std::string_view name) {
  if (button) return;
  if (MobileButtonHandler* h = buttonNamed(name)) button = h;
}

void show(SceneObject* o, bool visible) {
  if (o) o->setActive(visible);
}

template <class T>
SceneObject* objectOf(const Ref<T>& r) {
  T* t = r.get();
  return t ? &t->object() : nullptr;
}

// Joystick steering eases in: each frame covers dt x 2.5 of the remaining way.
constexpr float kJoystickBlendRate = 2.5f;
// Pulled further down than this, the joystick lifts the front wheel.
constexpr float kWheelieStickThreshold = -0.5f;

}  // namespace

int pressedValue(const Ref<MobileButtonHandler>& button) {
  MobileButtonHandler* b = button.get();
  return b ? b->buttonPressed : 0;
}

void ControleCelular::onStart() {
  backward = handlerTagged("Backward");
  left = handlerTagged("Left");
  right = handlerTagged("Right");
  findByNameIfUnset(forward, kThrottleButton);
  findByNameIfUnset(wheelie, kWheelieButton);
  findByNameIfUnset(wheelie1, kSecondThrottleButton);
  // On the bike's root as a rule; a scene may also hang the controls below a
  // bike placed from a template, which cannot carry the scene's buttons.
  Controladordamoto = componentInParents<bike::fisicaBIKES>();
  joystick = Engine::current().findFirst<gui::FloatingJoystick>();
  if (bike::fisicaBIKES* owner = bike::fisicaBIKES::Owner.get()) {
    if (auto* controls = owner->componentInSubtree<ControleCelular>(true)) {
      controls->ChangeControllerMode(prefs::Preferences::getInt("jm", 1) == 1);
    }
  }
}

void ControleCelular::ChangeControllerMode(bool mode) {
  isJoystick = mode;
  show(objectOf(joystick), mode);
  show(objectOf(left), !mode);
  show(objectOf(right), !mode);
  show(objectOf(wheelie), !mode);
  // Throttle, brake and the second throttle stay on screen in both modes,
  // though the second throttle counts only with the buttons.
  prefs::Preferences::setInt("jm", mode ? 1 : 0);
}

float ControleCelular::MobileInput(int instruction, float& axis, float sensitivity, float gravity, bool isRaw) {
  axis = bike::followAxis(2.0f * static_cast<float>(instruction), axis, sensitivity, gravity, Time::delta(), isRaw);
  return axis;
}

void ControleCelular::onUpdate() {
  bike::fisicaBIKES* bike = Controladordamoto.get();
  if (!bike) return;
  if (isJoystick) joystickFrame(*bike, Time::delta());
  else buttonFrame(*bike, Time::delta());
}

Vec2 ControleCelular::stickReading() const {
  gui::FloatingJoystick* stick = joystick.get();
  if (stick && stick->held()) return stick->direction();
  // No finger on the stick: the steering keys and the pad's left stick stand
  // in for it, and the wheelie button's key pulls it down, so a desktop
  // rides in this mode as well. The steering and wheelie buttons are hidden
  // here and read nothing themselves.
  Vec2 v{input::Input::axisRaw("Horizontal"), input::Input::gamepad().leftStick().y};
  if (MobileButtonHandler* w = wheelie.get(); w && w->keyHeld()) v.y = -1;
  return {math::clamp(v.x, -1.0f, 1.0f), math::clamp(v.y, -1.0f, 1.0f)};
}

void ControleCelular::joystickFrame(bike::fisicaBIKES& bike, float dt) {
  const int drive = pressedValue(forward) + pressedValue(backward);
  MobileInput(drive, bike.customAccelerationAxis, 1, 1, false);
  bike.rawCustomAccelerationAxis = 2.0f * static_cast<float>(drive);
  const Vec2 stick = stickReading();
  const float horizontal = stick.x;
  const float vertical = stick.y;
  const float blend = math::clamp01(dt * kJoystickBlendRate);
  const float lean = bike.customLeanAxis.value();
  bike.customLeanAxis = lean + (horizontal - lean) * blend;
  bike.customSteerAxis += (horizontal - bike.customSteerAxis) * blend;
  bike.wheelieInput = vertical < kWheelieStickThreshold;
}

void ControleCelular::buttonFrame(bike::fisicaBIKES& bike, float /*dt*/) {
  const int steer = pressedValue(left) + pressedValue(right);
  const int drive = pressedValue(forward) + pressedValue(wheelie1) + pressedValue(backward);
  const Vec2 s = bike.steerControls;
  MobileInput(steer, bike.customSteerAxis, s.x, s.y, false);
  MobileInput(drive, bike.customAccelerationAxis, 1, 1, false);
  float lean = bike.customLeanAxis.value();
  MobileInput(steer, lean, s.x, s.y, false);
  bike.rawCustomAccelerationAxis = 2.0f * static_cast<float>(drive);
  bike.wheelieInput = pressedValue(wheelie) != 0;
  bike.customLeanAxis = lean;
}

}  // namespace openride::controls
