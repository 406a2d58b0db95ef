// The rider's animation component and hands: the left foot blends between
// peg and road by the replicated speed, the rider disappears while thrown off
// and, on the owner's copy, comes back only through the respawn; an open hand
// holds its fingers straight over the clip's curl.
#include <gtest/gtest.h>

#include "core/anim/TwoBoneIKConstraint.h"
#include "game/rider/HandController.h"
#include "tests/game/rider/RiderFixture.h"

namespace openride::rider::test {
namespace {

using bike::test::BikeWorld;

// The rider object alone with its two foot constraints: no bike writes the
// speed, so the test sets it.
struct FootRig {
  BikeWorld world;
  MotoAnimController* anim = nullptr;
  anim::TwoBoneIKConstraint* peg = nullptr;
  anim::TwoBoneIKConstraint* road = nullptr;

  FootRig() {
    // As a loader does: the references are set before the components are created.
    Engine::ConstructionBatch batch(world.engine);
    SceneObject& rider = world.engine.createObject("Rider");
    SceneObject& pegHolder = world.engine.createObject("leftFootIK", &rider.transform());
    SceneObject& roadHolder = world.engine.createObject("leftFootIdleIK", &rider.transform());
    peg = &pegHolder.addComponent<anim::TwoBoneIKConstraint>();
    road = &roadHolder.addComponent<anim::TwoBoneIKConstraint>();
    auto& a = rider.addComponent<MotoAnimController>();
    a.leftFootIK = Ref<SceneObject>(&pegHolder);
    a.leftFootIdleIK = Ref<SceneObject>(&roadHolder);
    anim = &a;
  }
};

TEST(RiderAnim, TheLeftFootGoesToThePegOnlyAboveFiveMetresASecond) {
  struct Case {
    float speed;
    bool onPeg;
  } cases[] = {{5.0f, false}, {5.01f, true}, {0.0f, false}, {20.0f, true}};
  for (const Case& c : cases) {
    FootRig rig;
    rig.world.frame();
    EXPECT_FLOAT_EQ(rig.peg->weight, 0) << "the foot starts off the peg";
    rig.peg->weight = 0.5f;
    rig.road->weight = 0.5f;
    rig.anim->speed = c.speed;
    rig.world.frame();
    // One frame of 10 x frame time towards the goal.
    const float g = 10 * BikeWorld::kFrame;
    EXPECT_NEAR(rig.peg->weight, 0.5f + ((c.onPeg ? 1.0f : 0.0f) - 0.5f) * g, 1e-5f) << c.speed;
    EXPECT_NEAR(rig.road->weight, 0.5f + ((c.onPeg ? 0.0f : 1.0f) - 0.5f) * g, 1e-5f) << c.speed;
  }
}

TEST(RiderAnim, ATrickPoseHoldsTheFootBlend) {
  FootRig rig;
  rig.world.frame();
  rig.peg->weight = 0.25f;
  rig.anim->disable = true;
  rig.anim->speed = 12;
  rig.world.run(0.5f);
  EXPECT_FLOAT_EQ(rig.peg->weight, 0.25f);
}

TEST(RiderAnim, ThrownOffTheRiderHidesAndTheOwnerShowsItAgainOnlyByTheRespawn) {
  RiderOnMoto r;
  SceneObject& body = *r.anim->characterGeometry;
  SceneObject& helmet = *r.anim->helmet;
  ASSERT_TRUE(body.isActiveOwn());
  r.crash->dislodged = true;
  r.world.frame();
  EXPECT_FALSE(body.isActiveOwn());
  EXPECT_FALSE(helmet.isActiveOwn());
  // The crash flag cleared by anything but the respawn leaves the owner's rider hidden.
  r.crash->dislodged = false;
  r.world.run(0.5f);
  EXPECT_FALSE(body.isActiveOwn());
  r.anim->Respawn();
  EXPECT_TRUE(body.isActiveOwn());
  EXPECT_TRUE(helmet.isActiveOwn());
  EXPECT_FALSE(r.crash->dislodged.value());
  r.crash->dislodged = true;
  r.world.frame();
  ASSERT_TRUE(r.anim->operation("Respawn")) << "the respawn flow calls it by name";
  ASSERT_TRUE(r.anim->callOperation("Respawn").ok());
  EXPECT_FALSE(r.crash->dislodged.value()) << "the respawn puts the rider back on the bike";
}

TEST(RiderHands, AnOpenHandHoldsEveryFingerStraightOverTheClip) {
  RiderOnMoto r;
  auto* hand = r.find("mixamorig:RightHand").object().component<HandController>();
  ASSERT_NE(hand, nullptr);
  // Three fingers of three bones, each bone followed by the bones below it.
  ASSERT_GE(hand->fingers.size(), 9u);
  std::size_t thumb = 0;
  while (thumb < hand->fingers.size() && hand->fingers[thumb]->object().name() != "mixamorig:RightHandThumb1") ++thumb;
  ASSERT_LT(thumb + 2, hand->fingers.size());
  EXPECT_EQ(hand->fingers[thumb + 1]->object().name(), "mixamorig:RightHandThumb2");
  EXPECT_EQ(hand->fingers[thumb + 2]->object().name(), "mixamorig:RightHandThumb3");
  Transform& curled = r.find("mixamorig:RightHandIndex2");
  r.world.run(0.5f);
  EXPECT_GT(Quat::angle(curled.localRotation(), Quat::identity()), 30.0f) << "the riding clip curls the fingers";
  hand->isHandOpen = true;
  r.world.frame();
  for (const Ref<Transform>& finger : hand->fingers)
    EXPECT_LT(Quat::angle(finger->localRotation(), Quat::identity()), 1e-3f) << finger->object().name();
  hand->isHandOpen = false;
  r.world.frame();
  EXPECT_GT(Quat::angle(curled.localRotation(), Quat::identity()), 30.0f) << "closed again, the clip has the fingers";
}

}  // namespace
}  // namespace openride::rider::test
