// The bike controller's physics step: what makes the bike ride on the
// owner's copy, and the short mirror path every other copy runs.
#include <algorithm>
#include <cmath>

#include "core/math/MathUtil.h"
#include "core/time/Time.h"
#include "game/bike/GearRule.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::bike {

namespace {

/// Turns `t` about its own x axis (negated when `reverse`) through its own position.
void spinAboutOwnX(Transform& t, float degrees, bool reverse) {
  const Vec3 axis = t.rotation() * (reverse ? Vec3::left() : Vec3::right());
  t.rotateAbout(t.position(), axis, degrees);
}

/// A ray straight down, `length` long (infinity: unlimited), the way the step probes the ground.
bool groundRay(const Vec3& from, float length, physics::RaycastHit& out) {
  return physics::Physics::raycast(from, Vec3::down(), length, out);
}

}  // namespace

void fisicaBIKES::onPhysicsStep() {
  const float dt = Time::delta();
  if (motoGeometry.fVisualWheel->transform().childCount() > 0)
    spinAboutOwnX(*motoGeometry.fVisualWheel->transform().child(0), deltaAngularVelocity.value() * math::kRad2Deg * dt, false);

  if (isOwner()) ownerStep();
  else mirrorStep();
}

void fisicaBIKES::spinPedals() {
  if (rawCustomAccelerationAxis.value() > 0 && motoGeometry.Pedals) {
    const float degrees = deltaAngularVelocity.value() * math::kRad2Deg * motoGeometry.pedalSpeed * Time::delta();
    spinAboutOwnX(motoGeometry.Pedals->transform(), degrees, true);
  }
}

void fisicaBIKES::keepRearWheelOnItsAxle() {
  // The solver lets a wheel spinning at tens of radians a second drift off
  // its locked axes (it turns most of a radian per step), and a rear wheel
  // yawed even a few degrees steers the bike into a spin. The front wheel is
  // re-aimed at the handlebar every step anyway; the rear one is put back on
  // its axle here the same way, keeping only its spin.
  Transform& wheel = motoGeometry.rPhysicsWheel->transform();
  const Quat onAxle = rb->transform().rotation() * rearWheelRest_;
  const Quat relative = onAxle.inverse() * wheel.rotation();
  const Quat spin = Quat(relative.x, 0, 0, relative.w).normalized();
  wheel.setRotation(onAxle * spin);
  keepSpinOnAxle(*rWheelRb, *rb, onAxle * Vec3::right());
}

void fisicaBIKES::keepSpinOnAxle(physics::RigidBody& wheel, physics::RigidBody& carrier, const Vec3& axle) {
  const Vec3 carrierSpin = carrier.angularVelocity();
  wheel.setAngularVelocity(carrierSpin + axle * Vec3::dot(wheel.angularVelocity() - carrierSpin, axle));
}

void fisicaBIKES::ownerStep() {
  keepRearWheelOnItsAxle();
  spinPedals();
  steerFrontWheels();

  const Vec3 velocity = rb->velocity();
  const float speed = velocity.length();

  // Throttle on a straight line moves the weight forward, most at the start
  // of each gear band, which keeps the front down as the gear pulls.
  if (stuntMode) {
    auto* box = component<physics::BoxCollider>();
    rb->setCenterOfMass(box ? box->center : Vec3{});
  } else {
    const bool pullingStraight = rawCustomAccelerationAxis.value() > 0 && customSteerAxis == 0;
    const float k = pullingStraight ? 0.5f - (engineSettings.gearRatio - 1) * 0.5f : 0.0f;
    rb->setCenterOfMass(centerOfMassOffset + Vec3{0, 0, k});
  }

  if (currGear != prevGear) startRoutine(GearChange(0.15f));
  prevGear = currGear;
  const GearReading reading = readGear(speed, engineSettings.numOfGears);
  currGear = reading.gear;
  if (changeGear) engineSettings.currentGear = currGear;
  engineSettings.gearRatio = reading.ratio;

  applyDrive(speed);
  isReversing = transform().toLocalDirection(velocity).z < -5;
  const float raw = rawCustomAccelerationAxis.value();
  if (raw < 0 && !isReversing && !isAirborne) {
    rb->addForce(-transform().forward() * engineSettings.accelerationCurve.evaluate(customAccelerationAxis) * 2,
                 physics::ForceKind::Force);
  }

  pickUpSpeed = std::min(speed * 0.2f, 1.0f);

  if (!disableHandles) {
    const float a = isOnWheelie ? -customSteerAxis : customSteerAxis;
    motoGeometry.handles->transform().setLocalRotation(Quat::angleAxis(a * steerAngle.evaluate(speed), RotationAxis));
  }
  if (motoGeometry.secondFrontWheelFitted()) poseSecondFrontWheel(speed);

  turnLeanAmount = std::min(speed * 0.1f, 1.0f) * -leanCurve.evaluate(customLeanAxis.value());

  gripTyres();
  probeGround();
  orient();
  applyWheelie();

  const Vec3 spin = motoGeometry.rPhysicsWheel->transform().toLocalDirection(rWheelRb->angularVelocity());
  deltaAngularVelocity = spin.x;
}

void fisicaBIKES::steerFrontWheels() {
  motoGeometry.fPhysicsWheel->transform().setRotation(motoGeometry.handles->transform().rotation());
  fPhysicsWheelConfigJoint->setAxis(Vec3::right());
  if (motoGeometry.secondFrontWheelFitted()) {
    const Vec3 e = transform().toEuler();
    const float s = rb->velocity().length();
    motoGeometry.secondaryFPhysicsWheel->transform().setRotation(
        Quat::euler(e.x, e.y + customSteerAxis * steerAngle.evaluate(s), 0));
    if (secondaryFPhysicsWheelConfigJoint) secondaryFPhysicsWheelConfigJoint->setAxis(Vec3::right());
  }
}

void fisicaBIKES::applyDrive(float speed) {
  const float raw = rawCustomAccelerationAxis.value();
  const Curve& curve = engineSettings.accelerationCurve;
  if (raw > 0) {
    const float engaged = math::clamp01(static_cast<float>(engineSettings.currentGear));
    rWheelRb->addTorque(transform().right() * engineSettings.torque * customAccelerationAxis * engaged,
                        physics::ForceKind::Force);
  }
  if (raw > 0 && !isAirborne)
    rb->addForce(transform().forward() * curve.evaluate(engineSettings.gearRatio), physics::ForceKind::Force);
  if (speed < engineSettings.reversingSpeed && raw < 0 && !isAirborne)
    rb->addForce(-transform().forward() * curve.evaluate(customAccelerationAxis) * 0.5f, physics::ForceKind::Force);
}

void fisicaBIKES::poseSecondFrontWheel(float speed) {
  Transform& drawn = motoGeometry.secondaryFVisualWheel->transform();
  drawn.setPosition(motoGeometry.secondaryFPhysicsWheel->transform().position());
  const float tilt = customSteerAxis * -axisAngle;
  const float heading = transform().toEuler().y + customSteerAxis * steerAngle.evaluate(speed);
  // The drawn wheel carries the bike's heading as its physics twin does, so it
  // sits turned with the handlebar on any heading, tilted into the turn.
  drawn.setRotation(Quat::euler(xQuat * tilt, heading, zQuat * tilt));
  if (drawn.childCount() > 0) {
    Transform& rim = *drawn.child(0);
    rim.setRotation(motoGeometry.rPhysicsWheel->transform().rotation());
  }
}

void fisicaBIKES::gripTyres() {
  const Vec2& front = wheelFrictionSettings.fFriction;
  const Vec2& rear = wheelFrictionSettings.rFriction;
  if (auto* m = wheelFrictionSettings.fPhysicMaterial.get()) {
    m->staticFriction = front.x;
    m->dynamicFriction = front.y;
  }
  if (auto* m = wheelFrictionSettings.rPhysicMaterial.get()) {
    m->staticFriction = rear.x;
    m->dynamicFriction = rear.y;
  }
  TyreOnGround tyres[3];
  int count = 0;
  auto grip = [&](SceneObject& wheel, physics::RigidBody& body, const Vec2& pair) {
    tyres[count].wheel = &wheel;
    tyres[count].onGround = dampSideways(wheel, body, pair, tyres[count].ground);
    ++count;
  };
  grip(*motoGeometry.fPhysicsWheel, *fWheelRb, front);
  grip(*motoGeometry.rPhysicsWheel, *rWheelRb, rear);
  if (motoGeometry.secondFrontWheelFitted() && secondaryFWheelRb)
    grip(*motoGeometry.secondaryFPhysicsWheel, *secondaryFWheelRb, front);
  holdTyresSideways({tyres, static_cast<std::size_t>(count)});
}

bool fisicaBIKES::dampSideways(SceneObject& wheel, physics::RigidBody& body, const Vec2& frictionPair,
                               physics::RaycastHit& ground) {
  // 0.5 m from the axle: the wheel is on the ground or just bouncing off it
  // (its radius is 0.32 m). A ray no longer than that answers the same.
  constexpr float kOnTheGround = 0.5f;
  if (!groundRay(wheel.transform().position(), kOnTheGround, ground) || ground.distance >= kOnTheGround) return false;
  Vec3 local = wheel.transform().toLocalDirection(body.velocity());
  local.x *= math::clamp01(1.0f / (frictionPair.x + frictionPair.y));
  body.setVelocity(wheel.transform().toWorldDirection(local));
  return true;
}

void fisicaBIKES::holdTyresSideways(std::span<const TyreOnGround> tyres) {
  // The tyres' colliders grip only along the way they roll (set-up); their
  // side grip is worked out here and put on the bike's body at each contact,
  // where the held lean takes the tipping it causes. Left to Bullet, the side
  // grip followed the slip seen before the solve, which the damping above has
  // just taken out of a driven rear tyre: the front then out-gripped the
  // rear, and after a fast turn the bike drifted round and never came out.
  // Here each tyre pushes back against its sideways slip, up to its load
  // times its friction, so neither end out-grips the other by chance, and a
  // bike let go rides straight.
  //
  // 0.4 m/s of sideways slip calls up the full grip: stiff enough to hold the
  // tightest turn with the tyres barely drifting, soft enough that a push
  // worked out before the step does not overshoot inside it.
  constexpr float kSlipForFullGrip = 0.4f;
  for (const TyreOnGround& t : tyres) {
    if (!t.onGround) continue;
    auto* sphere = t.wheel->component<physics::SphereCollider>();
    // The load is what the tyre pressed on the road in the last step.
    const float load = sphere ? sphere->pressingForce() : 0.0f;
    if (load <= 0) continue;
    const Vec3 n = t.ground.normal;
    Vec3 across = t.wheel->transform().right();
    across = across - n * Vec3::dot(across, n);
    if (across.length() < 1e-3f) continue;  // the wheel on its side
    across = across.normalized();
    const float slip = Vec3::dot(rb->pointVelocity(t.ground.point), across);
    const float push = -math::clamp(slip / kSlipForFullGrip, -1.0f, 1.0f) * sideFriction(sphere, t.ground) * load;
    rb->addForceAt(across * push, t.ground.point, physics::ForceKind::Force);
  }
}

float fisicaBIKES::sideFriction(const physics::SphereCollider* wheel, const physics::RaycastHit& ground) {
  // A rolling tyre's patch stands on the road rather than sliding along it:
  // its grip is the static one, combined with the road's as the physics
  // combines the two (an unset side counts as 0.6, averaged).
  constexpr float kUnset = 0.6f;
  const physics::FrictionMaterial* tyre = wheel ? wheel->material.get() : nullptr;
  const physics::FrictionMaterial* road = ground.collider ? ground.collider->material.get() : nullptr;
  const auto average = physics::CombineMode::Average;
  return physics::FrictionMaterial::combine(tyre ? tyre->staticFriction : kUnset, road ? road->staticFriction : kUnset,
                                            tyre ? tyre->frictionCombine : average,
                                            road ? road->frictionCombine : average);
}

void fisicaBIKES::probeGround() {
  // Every decision below is about ground nearer than 1.5 m or than the
  // stunt height; a ray a little longer than both settles them on the ground,
  // and only a bike higher up asks the unlimited ray whether there is ground at all.
  const Vec3 from = transform().position() + Vec3::up();
  const float decided = std::max(1.5f, airTimeSettings.freestyle ? airTimeSettings.heightThreshold : 0.0f) + 0.01f;
  if (!groundRay(from, decided, hit) && !groundRay(from, math::kInfinity, hit)) return;  // over a hole: keep what we knew
  // 1.5 m from 1 m above the origin: the ground is more than 0.5 m below the bike.
  isAirborne = hit.distance > 1.5f;
  if (hit.distance > airTimeSettings.heightThreshold && airTimeSettings.freestyle) {
    stuntMode = true;
    rb->addTorque(transform().right() * rawCustomAccelerationAxis.value() * -3 * airTimeSettings.airTimeRotationSensitivity,
                  physics::ForceKind::Impulse);
  } else {
    stuntMode = false;
  }
}

void fisicaBIKES::orient() {
  const Vec3 e = transform().toEuler();
  const float roll = turnLeanAmount + GroundConformity(groundConformity);
  const float dt = Time::delta();
  Quat target;
  if (!airTimeSettings.freestyle) {
    target = Quat::euler(e.x, e.y, roll);
  } else if (!stuntMode && isAirborne) {
    target = Quat::lerp(transform().rotation(), Quat::euler(0, e.y, roll), dt * airTimeSettings.groundSnapSensitivity);
  } else if (!stuntMode) {
    target = Quat::lerp(transform().rotation(), Quat::euler(e.x, e.y, roll), dt * 10 * airTimeSettings.groundSnapSensitivity);
  } else {
    rb->releaseLean();  // stunt mode: the physics has the whole orientation
    return;
  }
  transform().setRotation(target);
  // Setting the rotation alone acts between steps: inside the next one the
  // side forces at the tyres would roll the bike about them instead of
  // pushing it sideways, and the grip a turn needs would go into tipping.
  // The solver holds the same lean through the step, with the contacts.
  rb->holdLean(target.toEuler().z);
}

void fisicaBIKES::applyWheelie() {
  if (wheelieInput && customAccelerationAxis > 0) {
    rb->setAngularDamping(CONFIG.WheelieDrag);
    const float w = customAccelerationAxis * CONFIG.WheelieMultiplier;
    rb->addLocalTorque(Vec3{w * -5, 0, 0}, physics::ForceKind::Acceleration);
  } else {
    rb->setAngularDamping(2);
  }
  if (isOnWheelie) {
    rb->addLocalTorque(Vec3{0, customSteerAxis * CONFIG.wheelieAngularMultiplier, 0}, physics::ForceKind::Acceleration);
    if (customAccelerationAxis < 0)
      rb->addLocalTorque(Vec3{customAccelerationAxis * -5 * CONFIG.WheelieBrakeForce, 0, 0},
                            physics::ForceKind::Acceleration);
  }
}

float fisicaBIKES::GroundConformity(bool toggle) {
  if (toggle) groundZ = transform().toEuler().z;
  return groundZ;
}

Routine fisicaBIKES::GearChange(float time) {
  changeGear = false;
  engineSettings.currentGear = 0;
  co_await WaitSeconds{time};
  changeGear = true;
}

void fisicaBIKES::mirrorStep() {
  fillNamePlate();
  spinAboutOwnX(motoGeometry.rVisualWheel->transform(), deltaAngularVelocity.value() * math::kRad2Deg * Time::delta(), true);
  spinPedals();
}

}  // namespace openride::bike
