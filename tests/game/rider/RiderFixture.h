#pragma once
// The moto from its template on the real physics, with animation and rigs
// running as the game runs them, and the rider's parts at hand.
#include "core/anim/AnimationSystem.h"
#include "core/anim/TwoBoneIKConstraint.h"
#include "game/rider/CairdaBAKES.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoProceduralIKHandler.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::rider::test {

struct RiderOnMoto {
  bike::test::BikeWorld world;
  bike::fisicaBIKES* bike = nullptr;
  MotoProceduralIKHandler* ik = nullptr;
  MotoAnimController* anim = nullptr;
  CairdaBAKES* crash = nullptr;

  explicit RiderOnMoto(const Vec3& at = {}) {
    world.ground();
    anim::AnimationSystem::install(world.engine);
    bike = &world.spawn("moto", at);
    ik = bike->object().componentInSubtree<MotoProceduralIKHandler>();
    anim = bike->object().componentInSubtree<MotoAnimController>();
    crash = bike->object().component<CairdaBAKES>();
    world.frame();
  }
  Transform& find(const char* path) const {
    Transform* t = bike->transform().find(path);
    if (!t) t = bike->transform().findDeep(path);
    return *t;
  }
  anim::TwoBoneIKConstraint& twoBone(const char* holder) const {
    return *find((std::string("Rider/Rig/") + holder).c_str()).object().component<anim::TwoBoneIKConstraint>();
  }
};

}  // namespace openride::rider::test
