// Cost of one 0.02 s physics step for 1, 10 and 100 bike-like assemblies on a
// ground plane, through our layer (components on scene objects, Bullet behind
// PhysicsWorld) and on raw Bullet in the same run. The "vs_raw" counter of the
// layer's runs is its time per step over the raw world's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "core/physics/BoxCollider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/scene/Engine.h"
#include "platform/bullet/BenchBikeShape.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/bullet/RawBulletBikes.h"

namespace {

using namespace openride;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;
// Steps run before timing, so that every bike has landed and its contacts exist.
constexpr int kSettleSteps = 50;

std::map<int, double> g_rawSecondsPerStep;

void buildBikes(Engine& engine, int bikes, const bullet::BenchBikeShape& spec) {
  SceneObject& ground = engine.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<physics::BoxCollider>().size = {1000, 1, 1000};
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(bikes))));
  for (int i = 0; i < bikes; ++i) {
    SceneObject& bike = engine.createObject("Bike");
    bike.transform().setPosition({(i % perRow) * spec.spacing, spec.rideHeight(), (i / perRow) * spec.spacing * 2});
    bike.addComponent<physics::BoxCollider>().size = {spec.bodyWidth, spec.bodyHeight, spec.bodyLength};
    auto& body = bike.addComponent<physics::RigidBody>();
    body.setMass(spec.bodyMass);
    body.setAngularDamping(0);
    body.setVelocity({0, 0, spec.rollingSpeed});
    body.setSleepThreshold(0);  // as the baseline's bodies: always awake
    for (float side : {1.0f, -1.0f}) {
      SceneObject& wheel = engine.createObject("Wheel", &bike.transform());
      wheel.transform().setLocalPosition({0, -spec.wheelDrop, side * spec.wheelBase});
      wheel.addComponent<physics::SphereCollider>().radius = spec.wheelRadius;
      auto& wheelBody = wheel.addComponent<physics::RigidBody>();
      wheelBody.setMass(spec.wheelMass);
      wheelBody.setAngularDamping(0);
      wheelBody.setMaxAngularVelocity(math::kInfinity);
      wheelBody.setVelocity({0, 0, spec.rollingSpeed});
      wheelBody.setSleepThreshold(0);
      auto& joint = wheel.addComponent<physics::ConfigurableJoint>();
      joint.connectedBody = &body;
      joint.xMotion = joint.yMotion = joint.zMotion = physics::JointMotion::Locked;
      joint.angularYMotion = joint.angularZMotion = physics::JointMotion::Locked;
      joint.angularXMotion = physics::JointMotion::Free;
    }
  }
}

void BM_RawBulletStep(benchmark::State& state) {
  const int bikes = static_cast<int>(state.range(0));
  bullet::RawBulletBikes world(bikes);
  for (int i = 0; i < kSettleSteps; ++i) world.step(kStep);
  const auto start = Clock::now();
  for (auto _ : state) world.step(kStep);
  const double perStep = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
  g_rawSecondsPerStep[bikes] = perStep;
  state.counters["bikes"] = bikes;
  state.counters["body_height_m"] = world.firstBodyHeight();
  state.counters["body_z_m"] = world.firstBodyZ();
}

void BM_OurLayerStep(benchmark::State& state) {
  const int bikes = static_cast<int>(state.range(0));
  Engine engine;
  auto physics = bullet::BulletPhysics::install(engine);
  buildBikes(engine, bikes, {});
  engine.runFrames(kSettleSteps, kStep);
  auto* first = engine.findFirst<physics::RigidBody>();
  const auto start = Clock::now();
  for (auto _ : state) engine.runFrame(kStep);  // exactly one physics step per frame
  const double perStep = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
  state.counters["bikes"] = bikes;
  state.counters["body_height_m"] = first ? first->transform().position().y : 0;
  state.counters["body_z_m"] = first ? first->transform().position().z : 0;
  if (auto raw = g_rawSecondsPerStep.find(bikes); raw != g_rawSecondsPerStep.end() && raw->second > 0)
    state.counters["vs_raw"] = perStep / raw->second;
}

// The baseline runs first, so that each of the layer's runs can report against it.
BENCHMARK(BM_RawBulletStep)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurLayerStep)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
