// Cost of the bikes' lights and sounds per frame for 32 motos riding with the
// hazard lights flashing, the siren on and the throttle held, against the
// bike step of the same frame. The lights-and-sound logic is every lamp,
// siren, engine-sound and exhaust update plus the audio stage that advances
// the sources; the bike step is the engine's frame with that logic switched
// off (its audio stage still runs there, so the bike side carries the sources'
// advance once too). Both run in the same process, alternating frame by frame, so the ratio
// holds on any machine (the goal is under a tenth).
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/audio/AudioSystem.h"
#include "core/physics/BoxCollider.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/GameComponents.h"
#include "game/bike/fisicaBIKES.h"
#include "game/vehicle_fx/AudioSystem.h"
#include "game/vehicle_fx/CutHeatsExhaust.h"
#include "game/vehicle_fx/MotoSound.h"
#include "game/vehicle_fx/PiscaAlertaSetasSystem.h"
#include "game/vehicle_fx/SirenSystem.h"
#include "platform/bullet/BulletPhysics.h"

namespace openride::vehicle_fx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;
constexpr int kBikes = 32;

struct Fleet {
  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physics;
  std::unique_ptr<audio::AudioSystem> audio;
  std::vector<Component*> fx;

  Fleet() {
    engine.makeCurrent();
    registerGameComponents();
    Content::setRoot(OPENRIDE_CONTENT_DIR);
    physics = bullet::BulletPhysics::install(engine);
    audio = std::make_unique<audio::AudioSystem>(engine, nullptr);
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<physics::BoxCollider>().size = {4000, 1, 4000};
    std::vector<bike::fisicaBIKES*> bikes;
    for (int i = 0; i < kBikes; ++i) {
      const Vec3 at{static_cast<float>(i % 8) * 4.0f, 0.33f, static_cast<float>(i / 8) * 6.0f};
      bikes.push_back(instantiate("moto", at, Quat::identity()).value()->component<bike::fisicaBIKES>());
    }
    engine.runFrames(25, kStep);
    for (bike::fisicaBIKES* b : bikes) {
      b->customAccelerationAxis = 0.6f;
      b->rawCustomAccelerationAxis = 2.0f;
      SceneObject& o = b->object();
      o.component<PiscaAlertaSetasSystem>()->ActivatePiscaAlerta();
      o.component<SirenSystem>()->StartStopSiren();
      o.component<AudioSystem>()->isFPressed = true;
      for (Component* c : o.componentsInSubtree<Component>(true)) {
        if (dynamic_cast<PiscaAlertaSetasSystem*>(c) || dynamic_cast<SirenSystem*>(c) ||
            dynamic_cast<AudioSystem*>(c) || dynamic_cast<MotoSound*>(c) || dynamic_cast<CutHeatsExhaust*>(c))
          fx.push_back(c);
      }
    }
    engine.runFrames(50, kStep);
  }

  ~Fleet() {
    audio.reset();
    physics.reset();
  }

  double timedBikeFrame() {
    for (Component* c : fx) c->setEnabled(false);
    const auto start = Clock::now();
    engine.runFrame(kStep);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    for (Component* c : fx) c->setEnabled(true);
    return us;
  }

  // What the lights and sounds add to a frame: each of their updates, and the audio stage.
  double timedLightsAndSound() {
    const auto start = Clock::now();
    for (Component* c : fx) c->onUpdate();
    audio->step(kStep);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
};

void BM_LightsAndSoundAgainstTheBikeStep(benchmark::State& state) {
  Fleet fleet;
  double fxUs = 0;
  double bikeUs = 0;
  for (auto _ : state) {
    bikeUs += fleet.timedBikeFrame();
    fxUs += fleet.timedLightsAndSound();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bikes"] = kBikes;
  state.counters["components"] = static_cast<double>(fleet.fx.size());
  state.counters["fx_per_frame_us"] = fxUs / n;
  state.counters["bike_frame_us"] = bikeUs / n;
  state.counters["ratio"] = fxUs / bikeUs;
}

BENCHMARK(BM_LightsAndSoundAgainstTheBikeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride::vehicle_fx

BENCHMARK_MAIN();
