// Creation, set-up, the per-frame work and chat of the bike controller. The
// physics step is in fisicaBIKESStep.cpp.
#include "game/bike/fisicaBIKES.h"

#include <cmath>

#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "core/time/Time.h"
#include "game/bike/AxisFollow.h"
#include "game/bike/BikeHooks.h"
#include "core/gui/Text.h"
#include "core/input/Input.h"

namespace openride::bike {

Ref<fisicaBIKES> fisicaBIKES::Owner;

namespace {

Component* findByTypeName(SceneObject& root, std::string_view typeName, bool descend) {
  for (auto& c : root.components()) {
    if (!c->destroyRequested() && typeName == c->typeName()) return c.get();
  }
  if (!descend) return nullptr;
  for (Transform* child : root.transform().children()) {
    if (Component* c = findByTypeName(child->object(), typeName, true)) return c;
  }
  return nullptr;
}

}  // namespace

void fisicaBIKES::onCreate() {
  // A bike placed tilted in the editor starts upright on its heading.
  const float yaw = math::wrapAngle(transform().toEuler().y);
  transform().setRotation(Quat::euler(0, yaw, 0));
}

void fisicaBIKES::onStart() {
  // The chat console is a scene-wide component found by its name, so a scene
  // without chat simply leaves it absent.
  for (Component* c : object().scene().engine().allComponents()) {
    if (!c->destroyRequested() && std::string_view(c->typeName()) == "Console") {
      console = Ref<Component>(c);
      break;
    }
  }
  message.addChangeHandler(
      [this](const net::FixedString512& was, const net::FixedString512& now) { AddToConsole(was, now); });

  if (isOwner()) pointFollowCameraAt(transform());

  setUpBodies();
  currentTopSpeed = engineSettings.topSpeed;
  if (motoGeometry.handles) initialHandlesRotation = motoGeometry.handles->transform().localRotation();

  if (isOwner()) {
    playerName = net::FixedString32(Preferences::getString("playername", "Guest"));
    Owner = Ref<fisicaBIKES>(this);
    dsMPIKH = Ref<Component>(findByTypeName(object(), "MotoProceduralIKHandler", true));
    return;
  }
  if (NamePlateTemplate) {
    // Made at the bike's placement, then kept where it is as a child.
    auto plate = instantiate(NamePlateTemplate, transform().position(), transform().rotation());
    if (plate) {
      plate.value()->transform().setParent(&transform(), true);
      NamePlate = Ref<SceneObject>(plate.value());
    } else {
      log::error(plate.error().message);
    }
  }
  dsMPIKH = Ref<Component>(findByTypeName(object(), "MotoProceduralIKHandler", true));
}

void fisicaBIKES::setUpBodies() {
  auto takeBody = [](const Ref<SceneObject>& holder) {
    Ref<physics::RigidBody> body;
    if (holder) body = Ref<physics::RigidBody>(holder->component<physics::RigidBody>());
    if (body) body->setMaxAngularVelocity(math::kInfinity);
    return body;
  };
  rb = Ref<physics::RigidBody>(component<physics::RigidBody>());
  if (rb) rb->setMaxAngularVelocity(math::kInfinity);
  fWheelRb = takeBody(motoGeometry.fPhysicsWheel);
  const bool secondFront = motoGeometry.secondFrontWheelFitted();
  if (secondFront) secondaryFWheelRb = takeBody(motoGeometry.secondaryFPhysicsWheel);
  rWheelRb = takeBody(motoGeometry.rPhysicsWheel);

  auto takeJoint = [](const Ref<SceneObject>& holder) {
    Ref<physics::ConfigurableJoint> joint;
    if (holder) joint = Ref<physics::ConfigurableJoint>(holder->component<physics::ConfigurableJoint>());
    return joint;
  };
  fPhysicsWheelConfigJoint = takeJoint(motoGeometry.fPhysicsWheel);
  if (secondFront) secondaryFPhysicsWheelConfigJoint = takeJoint(motoGeometry.secondaryFPhysicsWheel);
  rPhysicsWheelConfigJoint = takeJoint(motoGeometry.rPhysicsWheel);
  if (rPhysicsWheelConfigJoint && motoGeometry.rPhysicsWheel) {
    // Measured against the body itself, not the swingarm in between: the
    // swingarm's own joint gives under side loads too.
    rearWheelCarrier_ = rb;
    if (rearWheelCarrier_)
      rearWheelRest_ = rearWheelCarrier_->transform().rotation().inverse() * motoGeometry.rPhysicsWheel->transform().rotation();
  }

  // The wheels sit inside the body's box; they must roll, not fight it.
  auto* box = component<physics::BoxCollider>();
  auto ignoreWheel = [box](const Ref<SceneObject>& wheel) {
    if (!box || !wheel) return;
    if (auto* sphere = wheel->component<physics::SphereCollider>()) physics::Physics::ignoreCollision(*sphere, *box);
  };
  ignoreWheel(motoGeometry.rPhysicsWheel);
  ignoreWheel(motoGeometry.fPhysicsWheel);
}

float fisicaBIKES::CustomInput(const std::string& name, float& axis, float sensitivity, float gravity, bool isRaw) {
  axis = followAxis(Input::axisRaw(name), axis, sensitivity, gravity, Time::unscaledDelta(), isRaw);
  return axis;
}

void fisicaBIKES::onUpdate() {
  if (!isOwner()) return;
  const Vec3 down = transform().rotation() * Vec3::down();
  physics::RaycastHit frontHit;
  physics::RaycastHit rearHit;
  // 0.6 m: a little more than the wheel's radius, so a wheel on the ground always finds it.
  const bool frontDown = motoGeometry.fVisualWheel &&
                         physics::Physics::raycast(motoGeometry.fVisualWheel->transform().position(), down, 0.6f, frontHit);
  const bool rearDown = motoGeometry.rVisualWheel &&
                        physics::Physics::raycast(motoGeometry.rVisualWheel->transform().position(), Vec3::down(), 0.6f, rearHit);
  isOnWheelie = !frontDown && rearDown;

  if (motoGeometry.rVisualWheel && motoGeometry.rPhysicsWheel)
    motoGeometry.rVisualWheel->transform().setRotation(motoGeometry.rPhysicsWheel->transform().rotation());

  updateRiderLean();
}

void fisicaBIKES::updateRiderLean() {
  const float dt = Time::delta();
  const float forwardShare = isOnWheelie ? 1.0f : 0.1f;
  leanFowardAngle = leanFowardAngle + dt * 5 * (angleOnWheelie * forwardShare - leanFowardAngle);
  if (isOnWheelie) {
    // The rider hangs to the side of the last steering and stays there when it returns to 0.
    if (customSteerAxis != 0) lastLeft = customSteerAxis < 0;
    const float side = lastLeft ? 35.0f : -35.0f;
    leanSidewaysAngle = leanSidewaysAngle + dt * 2.5f * (side - leanSidewaysAngle);
  } else {
    leanSidewaysAngle = leanSidewaysAngle + (customSteerAxis * 40 - leanSidewaysAngle) * dt * 2.5f;
  }
  if (dsMPIKH) handRiderLean(*dsMPIKH, leanFowardAngle, leanSidewaysAngle, isOnWheelie);
}

void fisicaBIKES::AddToConsole(const net::FixedString512&, const net::FixedString512& current) {
  if (current.byteLength() < 2) return;
  if (!console) return;
  const std::string line = playerName.value().str() + ": " + current.str();
  appendToConsole(*console, line);
}

void fisicaBIKES::fillNamePlate() {
  if (!NamePlate || NamePlate->transform().childCount() == 0) return;
  Transform& plate = *NamePlate->transform().child(0);
  if (plate.childCount() == 0) return;
  if (auto* label = plate.child(0)->object().component<Text>()) label->setText(playerName.value().str());
  if (!playerName.value().empty()) isNameSet = true;
}

void fisicaBIKES::onDestroy() {
  if (NamePlate) object().scene().engine().destroy(*NamePlate);
}

}  // namespace openride::bike
