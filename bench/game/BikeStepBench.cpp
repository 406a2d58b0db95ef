// Cost of a physics step for 1, 10 and 100 bikes riding on flat ground, the
// game's against a bike on Bullet alone doing the same.
//
// The game side is the engine's frame (one physics step per frame) with the
// bike's own logic on: fisicaBIKES and SuspensaodaBIKES, the bike's bodies,
// colliders, friction materials and joints, and its network objects, over our
// physics layer on Bullet. Everything else the template carries (the rider's
// animation, IK and hands, the lights and sounds, the cameras, the screen's
// gauges, the workshop's pieces) is taken off the bikes: each has its own
// benchmark measured against this bike step (RiderBench, VehicleFxBench).
//
// The raw side is Bullet alone stepping a copy of the same bodies, joints,
// held leans and tyres (RawBulletCopy), with the same riding rules written
// against Bullet: throttle push and drive torque by the gear band, the front
// wheel steered by turning its joint's frame, the rear wheel kept on its
// axle, the ground found by the same rays the game casts (Bullet's own ray
// test, in its exact mode: its default one misses a big box's top), the
// tyres' sideways speed damped and their side grip pushed where those rays
// meet the ground with the load their contacts carried, the body leaned and
// its lean held.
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

struct BikeFleet : bench::RidingFleet {
  explicit BikeFleet(int count) : RidingFleet(count, 10, false) {
    for (fisicaBIKES* b : bikes) {
      for (Component* c : b->object().componentsInSubtree<Component>(true))
        if (!bench::partOfTheBikeStep(*c)) c->object().removeComponent(c);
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

    const GroundRays rays = groundRays(raw, q);
    const WheelFrictionSettings& grip = tuning.wheelFrictionSettings;
    dampSideways(raw, frontWheel, grip.fFriction, rays.frontWheel);
    dampSideways(raw, rearWheel, grip.rFriction, rays.rearWheel);
    holdSideways(raw, frontWheel, rays.frontWheel);
    holdSideways(raw, rearWheel, rays.rearWheel);
    probeGround(raw, q, rays.probe);
    onWheelie = !rays.frontWheelie && rays.rearWheelie;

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

  /// The rules' rays, cast as the game casts them: down 0.5 m from each
  /// axle (a wheel on the ground, and where its side grip pushes), the ground
  /// probe from 1 m above the bike, and a little more than a wheel's radius
  /// below each wheel (a wheelie: the rear down and the front not).
  struct GroundRays {
    bullet::RawBulletCopy::RayHit frontWheel, rearWheel, probe;
    bool frontWheelie = false, rearWheelie = false;
  };
  GroundRays groundRays(const bullet::RawBulletCopy& raw, const Quat& q) const {
    constexpr float kOnTheGround = 0.5f;
    GroundRays r;
    r.frontWheel = raw.ray(raw.position(frontWheel), Vec3::down(), kOnTheGround);
    r.rearWheel = raw.ray(raw.position(rearWheel), Vec3::down(), kOnTheGround);
    for (auto* w : {&r.frontWheel, &r.rearWheel}) w->hit = w->hit && w->distance < kOnTheGround;
    const AirTimeSettings& air = tuning.airTimeSettings;
    const Vec3 from = raw.position(body) + Vec3::up();
    const float decided = std::max(1.5f, air.freestyle ? air.heightThreshold : 0.0f) + 0.01f;
    r.probe = raw.ray(from, Vec3::down(), decided);
    if (!r.probe.hit) r.probe = raw.ray(from, Vec3::down(), 100000.0f);
    r.frontWheelie = raw.ray(raw.position(frontWheel), q * Vec3::down(), 0.6f).hit;
    r.rearWheelie = raw.ray(raw.position(rearWheel), Vec3::down(), 0.6f).hit;
    return r;
  }

  /// A wheel on the ground loses most of its sideways speed.
  static void dampSideways(bullet::RawBulletCopy& raw, int wheel, const Vec2& frictionPair,
                           const bullet::RawBulletCopy::RayHit& ground) {
    if (!ground.hit) return;
    const Quat q = raw.rotation(wheel);
    Vec3 local = q.inverse() * raw.velocity(wheel);
    local.x *= math::clamp01(1.0f / (frictionPair.x + frictionPair.y));
    raw.setVelocity(wheel, q * local);
  }

  /// The side grip: a push on the body where the tyre meets the ground, against
  /// its sideways slip, up to the load its contacts carried times friction.
  void holdSideways(bullet::RawBulletCopy& raw, int wheel, const bullet::RawBulletCopy::RayHit& ground) const {
    constexpr float kSlipForFullGrip = 0.4f;  // m/s, as the game's tyres
    const float load = raw.tyreContact(wheel).load;
    if (!ground.hit || load <= 0) return;
    Vec3 across = raw.rotation(wheel) * Vec3::right();
    across = across - ground.normal * Vec3::dot(across, ground.normal);
    if (across.length() < 1e-3f) return;
    across = across.normalized();
    const float slip = Vec3::dot(raw.pointVelocity(body, ground.point), across);
    const float push = -math::clamp(slip / kSlipForFullGrip, -1.0f, 1.0f) * raw.friction(wheel) * load;
    raw.addForceAt(body, across * push, ground.point);
  }

  /// How high the bike is: airborne past 1.5 m, a stunt past the freestyle
  /// height, where the throttle turns the bike over (the game's ground probe).
  void probeGround(bullet::RawBulletCopy& raw, const Quat& q, const bullet::RawBulletCopy::RayHit& below) const {
    const AirTimeSettings& air = tuning.airTimeSettings;
    if (!below.hit) return;
    airborne = below.distance > 1.5f;
    if (below.distance > air.heightThreshold && air.freestyle)
      raw.addTorque(body, q * Vec3::right() * (tuning.rawCustomAccelerationAxis.value() * -3 * air.airTimeRotationSensitivity / kStep));
  }

  mutable bool airborne = false;
  mutable bool onWheelie = false;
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

  double gameUs = 0, rawUs = 0, raysUs = 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    gameUs += fleet.timedFrame();
    auto start = Clock::now();
    rawStep();
    rawUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    // What the raw side's rays alone cost: the same rays again on the state they were cast on, apart.
    start = Clock::now();
    for (const RawBike& r : rawBikes) hits += r.groundRays(raw, raw.rotation(r.body)).probe.hit;
    raysUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  benchmark::DoNotOptimize(hits);
  float rawSpeed = 0;
  for (const RawBike& r : rawBikes) rawSpeed += raw.velocity(r.body).length() / static_cast<float>(rawBikes.size());
  const float gameSpeed = fleet.meanSpeed();
  const double n = static_cast<double>(state.iterations());
  state.counters["bikes"] = count;
  state.counters["game_per_bike_us"] = gameUs / n / count;
  state.counters["raw_per_bike_us"] = rawUs / n / count;
  state.counters["ratio"] = gameUs / rawUs;
  // The rules' rays are most of what Bullet's own ray test costs more than
  // ours: against the raw side without them (the game keeping its own), the
  // figure a layer over a bike that casts no rays at all would have to beat.
  state.counters["raw_rays_per_bike_us"] = raysUs / n / count;
  state.counters["ratio_raw_without_rays"] = gameUs / (rawUs - raysUs);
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
