// Cost of one 0.02 s physics step for 1, 10 and 100 of the game's bikes
// (a body, a swingarm and two wheels on three joints, the lean held upright)
// rolling on flat ground: through our layer (components on scene objects,
// Bullet behind PhysicsWorld) against Bullet alone stepping a copy of the
// same world. The two step alternately in every repetition, from the same
// start, and must end where each other ends; "vs_raw" is our time over raw
// Bullet's over the whole run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "core/math/Vec2.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/FrictionMaterial.h"
#include "core/physics/Physics.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/scene/Engine.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/bullet/RawBulletCopy.h"

namespace {

using namespace openride;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;
// Steps run before the copy is taken, so that every bike has landed and its contacts exist.
constexpr int kSettleSteps = 50;
constexpr int kWarmSteps = 10;
// Apart further than this (metres) at the end, the two worlds did not do the same work.
constexpr float kSameStateGap = 0.1f;

/// The bike of content/templates/moto.json as the physics sees it, without the game's components.
struct BikeModel {
  static constexpr float kWheelRadius = 0.32f;
  static constexpr float kSpeed = 5;  // m/s along +z: rolling bikes never fall asleep, as ridden ones don't

  static physics::RigidBody& body(SceneObject& o, float mass, float drag, float angularDrag) {
    auto& b = o.addComponent<physics::RigidBody>();
    b.setMass(mass);
    b.setDrag(drag);
    b.setAngularDamping(angularDrag);
    b.setSolverIterations(12);
    b.setSleepThreshold(0);
    b.setMaxAngularVelocity(math::kInfinity);
    b.setVelocity({0, 0, kSpeed});
    return b;
  }

  static physics::ConfigurableJoint& joint(SceneObject& o, physics::RigidBody& to, const Vec3& anchorOnIt) {
    auto& j = o.addComponent<physics::ConfigurableJoint>();
    j.connectedBody = &to;
    j.autoConfigureConnectedAnchor = false;
    j.connectedAnchor = anchorOnIt;
    j.xMotion = j.yMotion = j.zMotion = physics::JointMotion::Locked;
    j.angularYMotion = j.angularZMotion = physics::JointMotion::Locked;
    j.angularXMotion = physics::JointMotion::Free;
    return j;
  }

  static SceneObject& wheel(Engine& engine, Transform& parent, const Vec3& at, Vec2 friction) {
    SceneObject& w = engine.createObject("Wheel", &parent);
    w.transform().setLocalPosition(at);
    auto& material = w.addComponent<physics::FrictionMaterial>();
    material.staticFriction = friction.x;
    material.dynamicFriction = friction.y;
    auto& sphere = w.addComponent<physics::SphereCollider>();
    sphere.radius = kWheelRadius;
    sphere.material = &material;
    body(w, 12, 0, 0.05f).setAngularVelocity({kSpeed / kWheelRadius, 0, 0});
    return w;
  }

  static void build(Engine& engine, const Vec3& at) {
    SceneObject& moto = engine.createObject("Moto");
    moto.transform().setPosition(at);
    auto& box = moto.addComponent<physics::BoxCollider>();
    box.center = {0, 0.38f, 0};
    box.size = {0.32f, 0.42f, 1.2f};
    physics::RigidBody& frame = body(moto, 200, 0.085f, 2);
    frame.setCenterOfMass({0, -0.05f, -0.2f});
    frame.holdLean(0);

    SceneObject& front = wheel(engine, moto.transform(), {0, 0, 0.74f}, {0.7f, 0.6f});
    auto& fork = joint(front, frame, {0, 0, 0.74f});
    fork.yMotion = physics::JointMotion::Limited;
    fork.linearLimit.limit = 0.01f;
    fork.linearLimitSpring = {10000, 500};
    fork.yDrive.positionSpring = 25000;
    fork.yDrive.positionDamper = 800;

    SceneObject& arm = engine.createObject("Swingarm", &moto.transform());
    arm.transform().setLocalPosition({0, 0.12f, -0.16f});
    auto& armBox = arm.addComponent<physics::BoxCollider>();
    armBox.center = {0, -0.06f, -0.29f};
    armBox.size = {0.12f, 0.06f, 0.58f};
    physics::RigidBody& armBody = body(arm, 25, 0, 0.05f);
    auto& pivot = joint(arm, frame, {0, 0.12f, -0.16f});
    pivot.angularXDrive.positionSpring = 11000;
    pivot.angularXDrive.positionDamper = 700;

    SceneObject& rear = wheel(engine, moto.transform(), {0, 0, -0.74f}, {2.4f, 2.0f});
    joint(rear, armBody, {0, -0.12f, -0.58f});

    for (SceneObject* w : {&front, &rear})
      physics::Physics::ignoreCollision(*w->component<physics::SphereCollider>(), box);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  const int bikes = static_cast<int>(state.range(0));
  Engine engine;
  auto physics = bullet::BulletPhysics::install(engine);
  SceneObject& ground = engine.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<physics::BoxCollider>().size = {1000, 1, 1000};
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(bikes))));
  for (int i = 0; i < bikes; ++i)
    BikeModel::build(engine, {(i % perRow) * 3.0f, BikeModel::kWheelRadius, (i / perRow) * 6.0f});
  engine.runFrames(kSettleSteps, kStep);

  bullet::RawBulletCopy raw(physics->world());
  // The copy's first steps find its contacts anew; neither side is timed until both have.
  for (int i = 0; i < kWarmSteps; ++i) {
    engine.runFrame(kStep);
    raw.step(kStep);
  }
  const physics::RigidBody& first = *engine.findFirst<physics::RigidBody>();
  const int firstRaw = raw.indexOf(first);
  double layerSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    engine.runFrame(kStep);  // exactly one physics step per frame
    layerSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    raw.step(kStep);
    rawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  const float gap = Vec3::distance(first.transform().position(), raw.position(firstRaw));
  state.counters["bikes"] = bikes;
  state.counters["layer_us"] = layerSeconds / n * 1e6;
  state.counters["raw_us"] = rawSeconds / n * 1e6;
  state.counters["vs_raw"] = layerSeconds / rawSeconds;
  state.counters["travel_m"] = first.transform().position().z;
  state.counters["end_gap_m"] = gap;
  if (!(gap < kSameStateGap)) state.SkipWithError("the two worlds ended apart: they did not step the same bikes");
}

// Runs of 5 s of riding, five times over from a fresh start: long enough to
// time, short enough that the two worlds, alike but for what our layer adds
// (joint projection, soft limits, drag by our rule), have not drifted apart.
BENCHMARK(BM_PhysicsStep)
    ->Arg(1)->Arg(10)->Arg(100)
    ->Iterations(250)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
