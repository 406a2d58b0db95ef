#include "core/anim/AnimationSystem.h"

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

void AnimationSystem::install(Engine& engine) {
  if (installed(engine)) return;
  engine.setService<AnimationSystem>(&marker());
  Engine* e = &engine;
  engine.addHook(Stage::Animation, [e](float delta) { runStage(*e, delta); });
}

bool AnimationSystem::installed(const Engine& engine) { return engine.service<AnimationSystem>() != nullptr; }

void AnimationSystem::runStage(Engine& engine, float deltaSeconds) {
  for (Animator* a : engine.findAll<Animator>()) {
    if (a->isLive()) a->advance(deltaSeconds);
  }
  for (Rig* r : engine.findAll<Rig>()) {
    if (r->isLive()) r->solve();
  }
}

}  // namespace openride::anim
