#include "core/anim/AnimationSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/anim/Animator.h"
#include "core/anim/Rig.h"
#include "core/scene/Engine.h"

namespace openride::anim {
namespace {

// The engine's service table marks where the stage is installed; the system keeps no state.
AnimationSystem& marker() {
  static AnimationSystem instance;
  return instance;
}

}  // namespace

// The engine's animators and rigs, found again only when components have been
// added since: a scene holds thousands of components and a few dozen of these.
struct StageCache {
  std::uint64_t registered = ~std::uint64_t{0};
  std::vector<Ref<Animator>> animators;
  std::vector<Ref<Rig>> rigs;

  void refresh(Engine& engine) {
    if (engine.componentsRegistered() == registered) return;
    registered = engine.componentsRegistered();
    animators.clear();
    rigs.clear();
    for (Animator* a : engine.findAll<Animator>(true)) animators.emplace_back(a);
    for (Rig* r : engine.findAll<Rig>(true)) rigs.emplace_back(r);
  }
};

void AnimationSystem::install(Engine& engine) {
  if (installed(engine)) return;
  engine.setService<AnimationSystem>(&marker());
  Engine* e = &engine;
  auto cache = std::make_shared<StageCache>();
  engine.addHook(Stage::Animation, [e, cache](float delta) {
    cache->refresh(*e);
    for (Ref<Animator>& a : cache->animators) {
      if (a && a->isLive() && !a->destroyRequested()) a->advance(delta);
    }
    for (Ref<Rig>& r : cache->rigs) {
      if (r && r->isLive() && !r->destroyRequested()) r->solve();
    }
  });
}

bool AnimationSystem::installed(const Engine& engine) { return engine.service<AnimationSystem>() != nullptr; }

void AnimationSystem::runStage(Engine& engine, float deltaSeconds) {
  // Inactive ones included in the search, then tested: only the few animators
  // and rigs are walked up their parents, not every component of the scene.
  for (Animator* a : engine.findAll<Animator>(true)) {
    if (a->isLive()) a->advance(deltaSeconds);
  }
  for (Rig* r : engine.findAll<Rig>(true)) {
    if (r->isLive()) r->solve();
  }
}

}  // namespace openride::anim
