// Cost of a physics step for 1, 10 and 100 bikes riding on flat ground: the
// game's (the owner's step of every bike's controller and suspension, then
// our layer stepping Bullet) against Bullet alone stepping a copy of the same
// bodies, joints and held leans with the same drive forces, every step. The
// two run alternately, step by step, in one process, so the ratio holds on
// any machine.
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/math/MathUtil.h"
#include "core/math/Vec2.h"
#include "core/physics/BoxCollider.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/GameComponents.h"
#include "game/bike/fisicaBIKES.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/bullet/RawBulletCopy.h"

namespace openride::bike {
namespace {

using Clock = std::chrono::steady_clock;

/// One physics step (0.02 s) per frame, so a frame is one step.
constexpr float kStep = 0.02f;

struct Fleet {
  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physics;
  std::vector<fisicaBIKES*> bikes;

  explicit Fleet(int count) {
    engine.makeCurrent();
    registerGameComponents();
    Content::setRoot(OPENRIDE_CONTENT_DIR);
    physics = bullet::BulletPhysics::install(engine);
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<physics::BoxCollider>().size = {4000, 1, 4000};
    // Rows of bikes 4 m apart, riding side by side in gentle curves.
    for (int i = 0; i < count; ++i) {
      const Vec3 at{static_cast<float>(i % 10) * 4.0f, 0.33f, static_cast<float>(i / 10) * 6.0f};
      SceneObject* o = instantiate("moto", at, Quat::identity()).value();
      // The benchmark holds the axes itself; the touch controls would write them back to rest.
      if (Transform* controls = o->transform().find("Controls")) engine.destroy(controls->object());
      bikes.push_back(o->component<fisicaBIKES>());
    }
    engine.runFrames(25, kStep);  // set-up and settling
    for (fisicaBIKES* b : bikes) {
      b->customAccelerationAxis = 0.6f;
      b->rawCustomAccelerationAxis = 2.0f;
      b->customSteerAxis = 0.1f;
      b->customLeanAxis = 0.1f;
    }
    engine.runFrames(50, kStep);
  }

  ~Fleet() { physics.reset(); }

  float meanSpeed() const {
    float sum = 0;
    for (const fisicaBIKES* b : bikes) sum += b->rb->velocity().length();
    return sum / static_cast<float>(bikes.size());
  }
};

/// The forces the game's step puts on a bike, given to the raw copy of it:
/// the push, the drive torque, the held lean and the tyres' sideways grip.
struct RawBike {
  int body, frontWheel, rearWheel;
  float push, driveTorque, lean;
  float frontKept, rearKept;  // share of a wheel's sideways speed kept each step
};

void BM_BikeStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Fleet fleet(count);
  bullet::RawBulletCopy raw(fleet.physics->world());
  std::vector<RawBike> rawBikes;
  auto kept = [](const Vec2& pair) { return math::clamp01(1 / (pair.x + pair.y)); };
  for (const fisicaBIKES* b : fleet.bikes) {
    rawBikes.push_back({raw.indexOf(*b->rb), raw.indexOf(*b->fWheelRb), raw.indexOf(*b->rWheelRb), 0, 0, 0,
                        kept(b->wheelFrictionSettings.fFriction), kept(b->wheelFrictionSettings.rFriction)});
  }
  double gameUs = 0, rawUs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    fleet.engine.runFrame(kStep);
    gameUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();

    for (std::size_t i = 0; i < rawBikes.size(); ++i) {
      const fisicaBIKES& b = *fleet.bikes[i];
      rawBikes[i].push = b.engineSettings.accelerationCurve.evaluate(b.engineSettings.gearRatio);
      rawBikes[i].driveTorque = b.engineSettings.torque * b.customAccelerationAxis;
      rawBikes[i].lean = b.turnLeanAmount;
    }
    start = Clock::now();
    for (const RawBike& r : rawBikes) {
      const Quat q = raw.rotation(r.body);
      const Vec3 right = q * Vec3::right();
      raw.addForce(r.body, q * Vec3::forward() * r.push);
      raw.addTorque(r.rearWheel, right * r.driveTorque);
      raw.holdLean(r.body, r.lean);
      for (auto [wheel, share] : {std::pair{r.frontWheel, r.frontKept}, std::pair{r.rearWheel, r.rearKept}}) {
        const Vec3 v = raw.velocity(wheel);
        raw.setVelocity(wheel, v - right * (Vec3::dot(v, right) * (1 - share)));
      }
    }
    raw.step(kStep);
    rawUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  float rawSpeed = 0;
  for (const RawBike& r : rawBikes) rawSpeed += raw.velocity(r.body).length() / static_cast<float>(rawBikes.size());
  const double n = static_cast<double>(state.iterations());
  state.counters["bikes"] = count;
  state.counters["game_per_bike_us"] = gameUs / n / count;
  state.counters["raw_per_bike_us"] = rawUs / n / count;
  state.counters["ratio"] = gameUs / rawUs;
  // Both fleets are still riding, at speeds of the same order: the two sides did the same work.
  state.counters["game_speed"] = fleet.meanSpeed();
  state.counters["raw_speed"] = rawSpeed;
  if (std::min(fleet.meanSpeed(), rawSpeed) < 1) state.SkipWithError("a fleet stopped riding: the comparison is void");
}

// Runs of 30 s of riding, three times over from a fresh start, so every bike stays on the ground.
BENCHMARK(BM_BikeStep)
    ->Arg(1)->Arg(10)->Arg(100)
    ->Iterations(1500)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride::bike

BENCHMARK_MAIN();
