/*
 * Switches a bike between ridden and riderless: wheel colliders, controller, centre of mass and
 * side stand. The plain functions act at once and report a missing part as an error, while the
 * routines spread their work over frames. Those hold references that may empty while they wait, so
 * they test them again before touching the bike.
 */
#include "game/rider/BikeHandover.h"

#include <algorithm>
#include <cmath>

#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "core/time/Time.h"

namespace openride::rider {

namespace {

constexpr float kRadToDeg = 57.29578f;

Result<physics::SphereCollider*> wheelCollider(const Ref<SceneObject>& wheel, const char* which) {
  if (!wheel) return Error{"rider", std::string("the bike has no ") + which + " physics wheel"};
  auto* sphere = wheel->component<physics::SphereCollider>();
  if (!sphere) return Error{"rider", std::string("the ") + which + " physics wheel has no sphere collider"};
  return sphere;
}

}  // namespace

// Measures the angle between the bike's forward and the same heading laid flat. Roll turns about
// forward and so drops out: a nose 30 degrees up gives a dot product of 0.866 and a result of 30,
// as does a nose 30 degrees down.
float pitchAngle(const Quat& rotation) {
  const Vec3 f = rotation * Vec3::forward();
  const float yaw = rotation.toEuler().y;
  const Vec3 h = Quat::euler(0, yaw, 0) * Vec3::forward();
  const double norms = std::sqrt(double(Vec3::dot(h, h)) * double(Vec3::dot(f, f)));
  if (norms < 1e-15) return 0;
  // Rounding can push the quotient just past 1, where acos would return NaN; hence the clamp.
  return float(std::acos(std::clamp(double(Vec3::dot(h, f)) / norms, -1.0, 1.0)) * kRadToDeg);
}

// Both colliders are found before either is switched, so an error leaves the pair as it was.
Result<Done> setWheelCollidersEnabled(bike::fisicaBIKES& controller, bool enabled) {
  auto front = wheelCollider(controller.motoGeometry.fPhysicsWheel, "front");
  if (!front) return front.error();
  auto rear = wheelCollider(controller.motoGeometry.rPhysicsWheel, "rear");
  if (!rear) return rear.error();
  front.value()->setEnabled(enabled);
  rear.value()->setEnabled(enabled);
  return Result<Done>::success();
}

void swapWheelColliders(bike::fisicaBIKES& controller, SceneObject& standIns, bool riderOff) {
  if (auto done = setWheelCollidersEnabled(controller, !riderOff); !done) log::error(done.message());
  standIns.setActive(riderOff);
  controller.setEnabled(!riderOff);
}

// Both parts are checked before the body is changed; restoreCentreOfMass() undoes the move.
Result<Done> dropCentreOfMass(bike::fisicaBIKES& controller) {
  auto* box = controller.object().component<physics::BoxCollider>();
  if (!box) return Error{"rider", controller.name() + ": the bike has no box collider to drop its centre of mass to"};
  if (!controller.rb) return Error{"rider", controller.name() + ": the bike has no body"};
  controller.rb->setCenterOfMass(box->center);
  return Result<Done>::success();
}

Result<Done> restoreCentreOfMass(bike::fisicaBIKES& controller) {
  if (!controller.rb) return Error{"rider", controller.name() + ": the bike has no body"};
  controller.rb->setCenterOfMass(controller.centerOfMassOffset);
  return Result<Done>::success();
}

Routine toggleController(Ref<bike::fisicaBIKES> controller, bool enabled) {
  co_await WaitSeconds{0.25f};
  // The bike may have been destroyed during the wait.
  if (controller) controller->setEnabled(enabled);
}

Routine standBike(Ref<bike::fisicaBIKES> controller, Ref<physics::RigidBody> body, int instruction,
                  bool enableOnLift) {
  if (!controller || !body) co_return;
  Transform& bike = controller->transform();
  // Each ramp advances by 5 × frame time: about 0.2 s.
  if (instruction == 0) {
    for (float t = 0; t <= 1;) {
      t += 5 * Time::delta();
      // Winds the steering from 0 to about -1 while the controller is still enabled; it is
      // switched off only after this ramp.
      if (controller) controller->customSteerAxis = -std::fabs(0 - t);
      co_await NextFrame{};
    }
    if (!controller || !body) co_return;
    controller->setEnabled(false);
    co_await WaitSeconds{1};
    for (float l = 0; l <= 1;) {
      l += 5 * Time::delta();
      if (!controller) co_return;
      const Vec3 e = bike.toEuler();
      // Rolls up to 5 degrees, keeping pitch and yaw: l = 0.4 gives 2 degrees. The last step can
      // overshoot, so the exact angle is set after the loop.
      bike.setRotation(Quat::euler(e.x, e.y, l * 5));
      co_await NextFrame{};
    }
    if (!controller || !body) co_return;
    const Vec3 e = bike.toEuler();
    // 5 degrees: the lean of a bike resting on its side stand.
    bike.setRotation(Quat::euler(e.x, e.y, 0.0872664600610733f * kRadToDeg));
    // Holds the parked bike in its lean; instruction 1 has to release it before the bike can move.
    body->setConstraints(physics::RigidBodyConstraints::FreezeAll);
  } else if (instruction == 1) {
    for (float t = 0; t <= 1;) {
      t += 5 * Time::delta();
      if (!controller) co_return;
      const Vec3 e = bike.toEuler();
      // Blends from the current rotation, not the starting one, so each frame removes a share of
      // the roll that is left: at t = 0.5, half of it.
      bike.setRotation(Quat::slerp(bike.rotation(), Quat::euler(e.x, e.y, 0), t));
      co_await NextFrame{};
    }
    if (!controller || !body) co_return;
    if (enableOnLift) controller->setEnabled(true);
    body->setConstraints(physics::RigidBodyConstraints::None);
  }
}

}  // namespace openride::rider
