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
  if (!requireFields({{"motoGeometry.handles", motoGeometry.handles},
                      {"motoGeometry.fVisualWheel", motoGeometry.fVisualWheel},
                      {"motoGeometry.rVisualWheel", motoGeometry.rVisualWheel},
                      {"motoGeometry.fPhysicsWheel", motoGeometry.fPhysicsWheel},
                      {"motoGeometry.rPhysicsWheel", motoGeometry.rPhysicsWheel}}))
    return;
  setUpBodies();
  // The wheel objects must carry their body and joint, the bike its own body.
  if (!requireFields({{"rb", rb},
                      {"fWheelRb", fWheelRb},
                      {"rWheelRb", rWheelRb},
                      {"fPhysicsWheelConfigJoint", fPhysicsWheelConfigJoint},
                      {"rPhysicsWheelConfigJoint", rPhysicsWheelConfigJoint}}))
    return;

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

  currentTopSpeed = engineSettings.topSpeed;
  initialHandlesRotation = motoGeometry.handles->transform().localRotation();

  if (isOwner()) {
    playerName = net::FixedString32(prefs::Preferences::getString("playername", "Guest"));
    Owner = Ref<fisicaBIKES>(this);
    dsMPIKH = Ref<Component>(findByTypeName(object(), "MotoProceduralIKHandler", true));
    return;
  }
  // Another rider's copy is placed by the replicated transform; a dynamic body
  // would have the solver fight every update, and the wheels would sag on
  // their joints. Kinematic, the whole bike follows the pose it is given.
  for (physics::RigidBody* body : object().componentsInSubtree<physics::RigidBody>(true)) body->setKinematic(true);
  if (NamePlateTemplate) {
    // The template's own pose is its height above the bike.
    auto plate = instantiate(NamePlateTemplate, transform());
    if (plate) {
      NamePlate = Ref<SceneObject>(plate.value());
    } else {
      log::error(plate.error().message);
    }
  }
  dsMPIKH = Ref<Component>(findByTypeName(object(), "MotoProceduralIKHandler", true));
}

void fisicaBIKES::setUpBodies() {
  // Bodies are taken where present; onStart refuses the bike when one is missing.
  auto takeBody = [](SceneObject& holder) {
    Ref<physics::RigidBody> body(holder.component<physics::RigidBody>());
    if (body) body->setMaxAngularVelocity(math::kInfinity);
    return body;
  };
  auto takeJoint = [](SceneObject& holder) {
    return Ref<physics::ConfigurableJoint>(holder.component<physics::ConfigurableJoint>());
  };
  rb = takeBody(object());
  fWheelRb = takeBody(*motoGeometry.fPhysicsWheel);
  rWheelRb = takeBody(*motoGeometry.rPhysicsWheel);
  fPhysicsWheelConfigJoint = takeJoint(*motoGeometry.fPhysicsWheel);
  rPhysicsWheelConfigJoint = takeJoint(*motoGeometry.rPhysicsWheel);
  if (motoGeometry.secondFrontWheelFitted()) {
    secondaryFWheelRb = takeBody(*motoGeometry.secondaryFPhysicsWheel);
    secondaryFPhysicsWheelConfigJoint = takeJoint(*motoGeometry.secondaryFPhysicsWheel);
  }
  if (rb) {
    // Measured against the body itself, not the swingarm in between: the
    // swingarm's own joint gives under side loads too.
    rearWheelRest_ = rb->transform().rotation().inverse() * motoGeometry.rPhysicsWheel->transform().rotation();
  }

  // The tyres grip the road only along the way they roll; the step works out
  // their side grip (holdTyresSideways).
  for (const Ref<SceneObject>& wheel :
       {motoGeometry.rPhysicsWheel, motoGeometry.fPhysicsWheel, motoGeometry.secondaryFPhysicsWheel}) {
    if (!wheel) continue;
    if (auto* sphere = wheel->component<physics::SphereCollider>()) sphere->rollingGripOnly = true;
  }

  // The wheels sit inside the body's box; they must roll, not fight it.
  if (auto* box = component<physics::BoxCollider>()) {
    for (const Ref<SceneObject>& wheel : {motoGeometry.rPhysicsWheel, motoGeometry.fPhysicsWheel}) {
      if (auto* sphere = wheel->component<physics::SphereCollider>()) physics::Physics::ignoreCollision(*sphere, *box);
    }
  }
}

float fisicaBIKES::CustomInput(const std::string& name, float& axis, float sensitivity, float gravity, bool isRaw) {
  axis = followAxis(input::Input::axisRaw(name), axis, sensitivity, gravity, Time::unscaledDelta(), isRaw);
  return axis;
}

void fisicaBIKES::onUpdate() {
  if (!isOwner()) return;
  const Vec3 down = transform().rotation() * Vec3::down();
  physics::RaycastHit frontHit;
  physics::RaycastHit rearHit;
  // 0.6 m: a little more than the wheel's radius, so a wheel on the ground always finds it.
  const bool frontDown =
      physics::Physics::raycast(motoGeometry.fVisualWheel->transform().position(), down, 0.6f, frontHit);
  const bool rearDown =
      physics::Physics::raycast(motoGeometry.rVisualWheel->transform().position(), Vec3::down(), 0.6f, rearHit);
  isOnWheelie = !frontDown && rearDown;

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
  if (auto* label = plate.child(0)->object().component<gui::Text>()) label->setText(playerName.value().str());
  if (!playerName.value().empty()) isNameSet = true;
}

void fisicaBIKES::onDisable() {
  // A rider down or a bike put away: its lean is no longer the step's to hold.
  if (rb) rb->releaseLean();
}

void fisicaBIKES::onDestroy() {
  if (NamePlate) object().scene().engine().destroy(*NamePlate);
}

}  // namespace openride::bike
