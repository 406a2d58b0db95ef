// Cost of a physics step for 1, 10 and 100 bikes riding on flat ground, the
// game's against a bike on Bullet alone doing the same.
//
// The game side is the engine's frame (one physics step per frame) with the
// bike's own logic on: fisicaBIKES and SuspensaodaBIKES, the bike's bodies,
// colliders, friction materials and joints, and its network objects, over our
// physics layer on Bullet. Everything else the template carries (the rider's
// animation, IK and hands, the lights and sounds, the cameras, the screen's
// gauges, the workshop's pieces) is switched off: each has its own benchmark
// measured against this bike step (RiderBench, VehicleFxBench).
//
// The raw side is Bullet alone stepping a copy of the same bodies, joints,
// held leans and tyres (RawBulletCopy), with the same riding rules written
// against Bullet: throttle push and drive torque by the gear band, the front
// wheel steered by turning its joint's frame, the rear wheel kept on its
// axle, the tyres' sideways speed damped and their side grip pushed from
// their own contact points and loads, the body leaned and its lean held.
// Both fleets must ride at the same speed, or they did not do the same work
// and the run is refused. The two run alternately, step by step, in one
// process, so the ratio holds on any machine.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/game/RidingFleet.h"
#include "core/math/MathUtil.h"
#include "core/math/Vec2.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"
#include "core/physics/Collider.h"
#include "core/physics/FrictionMaterial.h"
#include "game/bike/GearRule.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/bike/fisicaBIKES.h"
#include "platform/bullet/RawBulletCopy.h"

namespace openride::bike {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = bench::RidingFleet::kStep;

/// The bike's own step and what it stands on stay on; the rest of the template is off.
bool partOfTheBikeStep(const Component& c) {
  return dynamic_cast<const fisicaBIKES*>(&c) || dynamic_cast<const SuspensaodaBIKES*>(&c) ||
         dynamic_cast<const physics::RigidBody*>(&c) || dynamic_cast<const physics::Collider*>(&c) ||
         dynamic_cast<const physics::ConfigurableJoint*>(&c) || dynamic_cast<const physics::FrictionMaterial*>(&c) ||
         dynamic_cast<const net::NetObject*>(&c) || dynamic_cast<const net::NetTransform*>(&c);
}

struct BikeFleet : bench::RidingFleet {
  explicit BikeFleet(int count) : RidingFleet(count, 10, false) {
    for (fisicaBIKES* b : bikes) {
      for (Component* c : b->object().componentsInSubtree<Component>(true))
        if (!partOfTheBikeStep(*c)) c->setEnabled(false);
    }
  }

  float meanSpeed() const {
    float sum = 0;
    for (const fisicaBIKES* b : bikes) sum += b->rb->velocity().length();
    return sum / static_cast<float>(bikes.size());
  }
};

/// One bike of the copy and its riding rules, with the game's bike's tuning
/// and the ride RidingFleet holds it to (throttle held, steering and lean a little to one side).
struct RawBike {
  const fisicaBIKES& tuning;
  float throttle, steer, lean;  // the input axes
  int body, frontWheel, rearWheel, frontJoint;
  Quat rearWheelRest;  // the rear wheel's rotation in the body's

  RawBike(const fisicaBIKES& b, const bullet::RawBulletCopy& raw)
      : tuning(b),
        throttle(b.customAccelerationAxis),
        steer(b.customSteerAxis),
        lean(b.customLeanAxis.value()),
        body(raw.indexOf(*b.rb)),
        frontWheel(raw.indexOf(*b.fWheelRb)),
        rearWheel(raw.indexOf(*b.rWheelRb)),
        frontJoint(raw.indexOf(*b.fPhysicsWheelConfigJoint)),
        rearWheelRest(raw.rotation(body).inverse() * raw.rotation(rearWheel)) {}

  void step(bullet::RawBulletCopy& raw, float dt) const {
    const Quat q = raw.rotation(body);
    keepRearWheelOnItsAxle(raw, q);
    const float speed = raw.velocity(body).length();
    raw.aimJoint(frontJoint, Quat::angleAxis(steer * tuning.steerAngle.evaluate(speed), tuning.RotationAxis));

    const EngineSettings& engine = tuning.engineSettings;
    const float band = readGear(speed, engine.numOfGears).ratio;
    raw.addTorque(rearWheel, q * Vec3::right() * engine.torque * throttle);
    raw.addForce(body, q * Vec3::forward() * engine.accelerationCurve.evaluate(band));

    const WheelFrictionSettings& grip = tuning.wheelFrictionSettings;
    dampSideways(raw, frontWheel, grip.fFriction);
    dampSideways(raw, rearWheel, grip.rFriction);
    holdSideways(raw, frontWheel);
    holdSideways(raw, rearWheel);

    const float roll = std::min(speed * 0.1f, 1.0f) * -tuning.leanCurve.evaluate(lean);
    const Vec3 e = q.toEuler();
    const Quat target = Quat::lerp(q, Quat::euler(e.x, e.y, roll), dt * 10 * tuning.airTimeSettings.groundSnapSensitivity);
    raw.setRotation(body, target);
    raw.holdLean(body, target.toEuler().z);
  }

  void keepRearWheelOnItsAxle(bullet::RawBulletCopy& raw, const Quat& q) const {
    const Quat onAxle = q * rearWheelRest;
    const Quat relative = onAxle.inverse() * raw.rotation(rearWheel);
    raw.setRotation(rearWheel, onAxle * Quat(relative.x, 0, 0, relative.w).normalized());
    const Vec3 axle = onAxle * Vec3::right();
    const Vec3 carrier = raw.angularVelocity(body);
    raw.setAngularVelocity(rearWheel, carrier + axle * Vec3::dot(raw.angularVelocity(rearWheel) - carrier, axle));
  }

  static void dampSideways(bullet::RawBulletCopy& raw, int wheel, const Vec2& frictionPair) {
    if (!raw.tyreContact(wheel).touching) return;
    const Quat q = raw.rotation(wheel);
    Vec3 local = q.inverse() * raw.velocity(wheel);
    local.x *= math::clamp01(1.0f / (frictionPair.x + frictionPair.y));
    raw.setVelocity(wheel, q * local);
  }

  /// The side grip: a push on the body at the tyre's contact against its sideways slip, up to load × friction.
  void holdSideways(bullet::RawBulletCopy& raw, int wheel) const {
    constexpr float kSlipForFullGrip = 0.4f;  // m/s, as the game's tyres
    const bullet::RawBulletCopy::TyreContact& c = raw.tyreContact(wheel);
    if (!c.touching || c.load <= 0) return;
    Vec3 across = raw.rotation(wheel) * Vec3::right();
    across = across - c.normal * Vec3::dot(across, c.normal);
    if (across.length() < 1e-3f) return;
    across = across.normalized();
    const float slip = Vec3::dot(raw.pointVelocity(body, c.point), across);
    const float push = -math::clamp(slip / kSlipForFullGrip, -1.0f, 1.0f) * raw.friction(wheel) * c.load;
    raw.addForceAt(body, across * push, c.point);
  }
};

void BM_BikeStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BikeFleet fleet(count);
  bullet::RawBulletCopy raw(fleet.physics->world());
  std::vector<RawBike> rawBikes;
  for (const fisicaBIKES* b : fleet.bikes) rawBikes.emplace_back(*b, raw);
  auto rawStep = [&] {
    for (const RawBike& r : rawBikes) r.step(raw, kStep);
    raw.step(kStep);
  };
  // The copy's first steps find its contacts and loads anew; neither side is timed until both have.
  for (int i = 0; i < 10; ++i) {
    fleet.engine.runFrame(kStep);
    rawStep();
  }

  double gameUs = 0, rawUs = 0;
  for (auto _ : state) {
    gameUs += fleet.timedFrame();
    const auto start = Clock::now();
    rawStep();
    rawUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  float rawSpeed = 0;
  for (const RawBike& r : rawBikes) rawSpeed += raw.velocity(r.body).length() / static_cast<float>(rawBikes.size());
  const float gameSpeed = fleet.meanSpeed();
  const double n = static_cast<double>(state.iterations());
  state.counters["bikes"] = count;
  state.counters["game_per_bike_us"] = gameUs / n / count;
  state.counters["raw_per_bike_us"] = rawUs / n / count;
  state.counters["ratio"] = gameUs / rawUs;
  state.counters["game_speed"] = gameSpeed;
  state.counters["raw_speed"] = rawSpeed;
  if (!(std::fabs(gameSpeed - rawSpeed) <= 0.15f * gameSpeed))
    state.SkipWithError("the two fleets ride at different speeds: they did not do the same work");
}

// Runs of 30 s of riding, three times over from a fresh start, so every bike stays on the ground.
BENCHMARK(BM_BikeStep)
    ->Arg(1)->Arg(10)->Arg(100)
    ->Iterations(1500)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride::bike

BENCHMARK_MAIN();
