// The rider between a host that rides and a client that holds a copy, over
// real loopback UDP: the copy poses its rider from the replicated lean, speed
// and trick choice alone, with its own remote-pose numbers, and shows the
// rider again as soon as the owner puts it back on the bike.
#include <gtest/gtest.h>

#include <cmath>

#include "core/anim/AnimationSystem.h"
#include "core/prefs/Preferences.h"
#include "game/rider/CairdaBAKES.h"
#include "game/rider/ChangeTrick.h"
#include "game/rider/HandController.h"
#include "game/rider/ManobrasMD.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoProceduralIKHandler.h"
#include "game/rider/TricksController.h"
#include "tests/game/bike/LoopbackPeers.h"

namespace openride::rider::test {
namespace {

using bike::test::BikeWorld;
using bike::test::Peer;
using bike::test::connect;
using bike::test::runUntil;
using bike::test::spawnMoto;

struct Rider {
  bike::fisicaBIKES* bike;
  MotoProceduralIKHandler* ik;
  MotoAnimController* anim;
  TricksController* tricks;
  explicit Rider(Peer& p)
      : bike(p.find<bike::fisicaBIKES>()),
        ik(p.find<MotoProceduralIKHandler>()),
        anim(p.find<MotoAnimController>()),
        tricks(p.find<TricksController>()) {}
};

// The chest target's place as the pose puts it, for a side shift per unit of lean.
Vec3 chestAt(const MotoProceduralIKHandler& ik, float sideShift, float lean, float sideways, const Vec3& impact) {
  const Vec3 o = ik.chestOffset;
  const Vec3 pushed{o.x - sideShift * lean + 0.05f * impact.x, o.y + 0.05f * impact.y, o.z + 0.05f * impact.z};
  return Quat::euler(ik.rotationOffset.x, 0, sideways) * Vec3::up() * pushed.length();
}

TEST(RiderMirror, TheCopyPosesItsRiderFromTheReplicatedLeanSpeedAndTrick) {
  prefs::Preferences::install(nullptr);
  Peer host;
  Peer client;
  anim::AnimationSystem::install(host.world.engine);
  anim::AnimationSystem::install(client.world.engine);
  ASSERT_TRUE(connect(host, client));
  ASSERT_TRUE(spawnMoto(host, client));
  Rider owner(host);
  Rider copy(client);
  ASSERT_TRUE(owner.ik && copy.ik && copy.tricks);
  ASSERT_FALSE(copy.ik->isOwner());

  // Ridden: the forward speed reaches the copy, and with it the foot goes up on the peg.
  host.world.engine.makeCurrent();
  BikeWorld::setThrottle(*owner.bike, 1);
  ASSERT_TRUE(runUntil(host, client, [&] { return copy.anim->speed.value() > 6; })) << "no speed reached the copy";
  int frames = 0;
  runUntil(host, client, [&] { return ++frames >= 40; });
  EXPECT_GT(copy.anim->leftFoot->weight, 0.9f);

  // Held still, leaning: the owner's lean is the test's own from here.
  host.world.engine.makeCurrent();
  BikeWorld::setThrottle(*owner.bike, 0);
  owner.bike->setEnabled(false);
  owner.bike->rb->setKinematic(true);
  owner.bike->transform().setRotation(Quat::identity());
  owner.bike->customLeanAxis = 0.8f;
  owner.ik->impactDirection = {0, 0.5f, 1};
  owner.ik->takeRiderLean(5, 25, false);
  ASSERT_TRUE(runUntil(host, client, [&] {
    return copy.ik->leanSidewaysAngle.value() == 25 && copy.bike->customLeanAxis.value() == 0.8f &&
           copy.ik->impactDirectionNV.value() == Vec3{0, 0.5f, 1};
  })) << "the lean never reached the copy";
  frames = 0;
  runUntil(host, client, [&] { return ++frames >= 3; });
  const Vec3 impact{0, 0.5f, 1};
  EXPECT_TRUE(approxEqual(owner.ik->chestIKTarget->localPosition(), chestAt(*owner.ik, 0.25f, 0.8f, 25, impact), 1e-4f));
  EXPECT_TRUE(approxEqual(copy.ik->chestIKTarget->localPosition(), chestAt(*copy.ik, 0.35f, 0.8f, 25, impact), 1e-4f))
      << "a copy shifts its chest by 0.35 per unit of lean";
  // The sideways lean turns the chest's yaw one way on the owner and the other on the copy.
  const float ownerYaw = owner.ik->chestIKTarget->toEuler().y;
  const float copyYaw = copy.ik->chestIKTarget->toEuler().y;
  EXPECT_NEAR(std::remainder(ownerYaw, 360.0f), -0.08f - 25, 0.5f);
  EXPECT_NEAR(std::remainder(copyYaw, 360.0f), -0.08f + 25, 0.5f);

  // The trick chosen on the owner's screen shows on the copy, posed from the copy's own pitch.
  host.world.engine.makeCurrent();
  ChangeTrick screen;
  screen.SelectTrick(0);
  owner.bike->transform().setRotation(Quat::euler(-35, 0, 0));
  ManobrasMD& copyTrick = *copy.tricks->tricks.at(0);
  ASSERT_TRUE(runUntil(host, client, [&] { return copyTrick.progress >= 1; })) << "the copy never posed the trick";
  EXPECT_EQ(copy.tricks->Active.value(), 0);
  EXPECT_TRUE(copyTrick.onTrick);
  const Limb& hand = copyTrick.limbs.at(0);
  EXPECT_TRUE(approxEqual(hand.limbToMove->transform().position(), hand.moveTo->transform().position(), 1e-4f));
  EXPECT_TRUE(hand.hand->isHandOpen);
  // The rig takes the hand there: the copy's rider shows the pose.
  EXPECT_LT((hand.tIk->data.tip->position() - hand.tIk->data.target->position()).length(), 0.05f);

  // Thrown off: the copy hides the rider, and shows it again once the owner respawns.
  host.world.engine.makeCurrent();
  CairdaBAKES& ownerCrash = *owner.bike->object().component<CairdaBAKES>();
  ownerCrash.dislodged = true;
  ASSERT_TRUE(runUntil(host, client, [&] { return !copy.anim->characterGeometry->isActiveOwn(); }));
  EXPECT_EQ(copy.tricks->Active.value(), -1) << "the crash drops the trick on every copy";
  host.world.engine.makeCurrent();
  owner.anim->Respawn();
  ASSERT_TRUE(runUntil(host, client, [&] { return copy.anim->characterGeometry->isActiveOwn(); }))
      << "the copy never showed the rider again";
}

}  // namespace
}  // namespace openride::rider::test
