// The rider's IK on the moto from its template: the weights follow the bike's
// speed inside their ranges, the chest target swings and turns by the lean,
// the rider pitches and slides on the seat, the bike's lean reaches the IK,
// and the rig then puts the neck, hands and feet where the targets are.
#include <gtest/gtest.h>

#include "core/math/MathUtil.h"
#include "tests/game/rider/RiderFixture.h"

namespace openride::rider::test {
namespace {

TEST(RiderIK, WeightsFollowTheSpeedsClampedToTheirRanges) {
  RiderOnMoto r;
  // The physics step and the rider animation would write the speeds back.
  r.bike->setEnabled(false);
  r.anim->setEnabled(false);
  r.ik->chestIKRange = {0.3f, 0.8f};
  r.ik->hipIKRange = {0.5f, 0.9f};
  r.ik->headIKRange = {0.2f, 0.6f};
  struct Case {
    float scaledSpeed, forwardSpeed;
    float chest, hip, head;
  } cases[] = {
      {0.1f, 0.0f, 0.3f, 0.5f, 0.2f},   // below every range: the lowest weights
      {0.6f, 0.4f, 0.6f, 0.6f, 0.4f},   // inside: the speeds themselves
      {1.0f, 12.0f, 0.8f, 0.9f, 0.6f},  // above: the highest
  };
  for (const Case& c : cases) {
    r.bike->pickUpSpeed = c.scaledSpeed;
    r.anim->speed = c.forwardSpeed;
    r.world.frame();
    EXPECT_FLOAT_EQ(r.ik->chestRange->weight, c.chest) << c.scaledSpeed;
    EXPECT_FLOAT_EQ(r.ik->hipRange->weight, c.hip) << c.scaledSpeed;
    EXPECT_FLOAT_EQ(r.ik->headRange->weight, c.head) << c.forwardSpeed;
  }
}

TEST(RiderIK, TheBikesPitchReadsSignedAndGoesOutAFrameLate) {
  RiderOnMoto r;
  r.bike->setEnabled(false);
  r.bike->rb->setKinematic(true);
  struct Case {
    float eulerPitch, signedPitch;
  } cases[] = {{350, -10}, {10, 10}, {275, -85}};
  float previous = r.ik->turnAngleX;
  for (const Case& c : cases) {
    r.bike->transform().setRotation(Quat::euler(c.eulerPitch, 0, 0));
    r.world.frame();
    EXPECT_NEAR(r.ik->turnAngleX, c.signedPitch, 1e-3f) << c.eulerPitch;
    EXPECT_NEAR(r.ik->turnAngleXNV.value(), previous, 1e-3f) << "published the frame after it is measured";
    previous = r.ik->turnAngleX;
  }
}

TEST(RiderIK, TheChestSwingsOnItsSphereAndTheRiderPitchesRollsAndSlides) {
  RiderOnMoto r;
  r.bike->setEnabled(false);  // no physics step, no frame update: the lean is the test's own
  r.bike->rb->setKinematic(true);
  Transform& chest = *r.ik->chestIKTarget;
  Transform& rider = r.ik->transform();
  const Vec3 offset = r.ik->chestOffset;
  struct Case {
    bool wheelie;
    float lean, sideways, forward;
  } cases[] = {{false, 0.5f, 20, 5}, {true, -1, -35, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wheelie ? "on a wheelie" : "riding");
    r.bike->customLeanAxis = c.lean;
    r.ik->takeRiderLean(c.forward, c.sideways, c.wheelie);
    const float startDepth = rider.localPosition().z;
    r.world.frame();
    // On a wheelie the extra pitch is left out, in the swing and in the body.
    const float pitch = c.wheelie ? 0.0f : r.ik->rotationOffset.x;
    const Vec3 pushed{offset.x - 0.25f * c.lean + 0.05f * r.ik->impactDirection.x,
                      offset.y + r.ik->wheelieFactor + 0.05f * r.ik->impactDirection.y,
                      offset.z + 0.05f * r.ik->impactDirection.z};
    const Vec3 expected = Quat::euler(pitch, 0, c.sideways) * Vec3::up() * pushed.length();
    EXPECT_TRUE(approxEqual(chest.localPosition(), expected, 1e-4f)) << chest.localPosition() << " vs " << expected;
    EXPECT_LT(Quat::angle(rider.localRotation(),
                          Quat::euler(c.forward + pitch, 0, 0) * Quat::euler(0, 0, c.sideways / 3)), 0.01f);
    const float goal = -(c.wheelie ? r.ik->MaxMin.x : r.ik->MaxMin.y);
    EXPECT_NEAR(rider.localPosition().z, startDepth + (goal - startDepth) * 5 * bike::test::BikeWorld::kFrame, 1e-5f);
  }
}

TEST(RiderIK, TheChestTakesTheComputedTurnOrKeepsItsOwnByTheStuntShare) {
  RiderOnMoto r;
  r.bike->setEnabled(false);
  r.bike->rb->setKinematic(true);
  r.bike->transform().setRotation(Quat::euler(8, 30, 0));
  r.bike->customLeanAxis = 0.5f;
  r.ik->takeRiderLean(5, 12, false);
  Transform& chest = *r.ik->chestIKTarget;
  // The owner turns the chest's yaw against the sideways lean.
  const Quat computed = Quat::euler(r.ik->initialChestRotationX + 8, 30 - 0.1f * 0.5f - 12, 0.5f * 0.5f + 12);
  r.ik->stuntModeBody = 0;
  // The rider's own pitch and roll come after the chest's turn: the second frame sees them settled.
  r.world.frame();
  r.world.frame();
  EXPECT_LT(Quat::angle(chest.rotation(), computed), 0.05f);

  r.ik->stuntModeBody = 1;
  const Quat held = Quat::euler(40, 0, 0);
  chest.setRotation(held);
  r.world.frame();
  EXPECT_LT(Quat::angle(chest.rotation(), held), 0.05f) << "a full stunt share keeps the chest as it was";
}

TEST(RiderIK, TheBikesLeanReachesTheReplicatedValues) {
  RiderOnMoto r;
  bike::test::BikeWorld::roll(*r.bike, 8);
  bike::test::BikeWorld::setThrottle(*r.bike, 0.3f);
  for (int i = 0; i < 90; ++i) r.world.steerFrame(*r.bike, 1);
  // Off a wheelie, full right steering leans the rider towards 40 degrees.
  EXPECT_FALSE(r.bike->isOnWheelie);
  EXPECT_GT(r.ik->leanSidewaysAngle.value(), 30.0f);
  EXPECT_FLOAT_EQ(r.ik->leanSidewaysAngle.value(), r.bike->leanSidewaysAngle);
  EXPECT_FLOAT_EQ(r.ik->leanFowardAngle.value(), r.bike->leanFowardAngle);
  EXPECT_NEAR(r.ik->leanFowardAngle.value(), 5.0f, 1.0f) << "towards a tenth of the wheelie lean";
}

// With the constraints at full weight the rig must put each limb's tip on its
// target: the neck on the chest target the IK swings, the hands on the grips
// as the bars turn, the left foot on the road when stopped and on the peg when riding.
TEST(RiderIK, TheRigPutsNeckHandsAndFeetOnTheirTargets) {
  RiderOnMoto r;
  r.ik->chestIKRange = {1, 1};
  r.ik->hipIKRange = {1, 1};
  auto miss = [&](const char* holder) {
    anim::TwoBoneIKConstraint& c = r.twoBone(holder);
    return (c.data.tip->position() - c.data.target->position()).length();
  };
  // Stopped: a second for the foot to go down.
  r.world.run(1.0f);
  EXPECT_LT(miss("chestIK"), 0.03f);
  EXPECT_LT(miss("leftHandIK"), 0.03f);
  EXPECT_LT(miss("rightHandIK"), 0.03f);
  EXPECT_LT(miss("leftFootIdleIK"), 0.03f);
  EXPECT_GT(r.twoBone("leftFootIdleIK").weight, 0.99f);

  // Riding and steering: the bars turn under the hands, the foot goes up on the peg.
  bike::test::BikeWorld::setThrottle(*r.bike, 1);
  r.world.run(2.5f);
  for (int i = 0; i < 20; ++i) r.world.steerFrame(*r.bike, 0.6f);
  ASSERT_GT(r.anim->speed.value(), 5.0f);
  EXPECT_LT(r.twoBone("leftFootIdleIK").weight, 0.01f);
  EXPECT_GT(r.twoBone("leftFootIK").weight, 0.99f);
  EXPECT_LT(miss("leftFootIK"), 0.03f);
  EXPECT_LT(miss("chestIK"), 0.03f);
  EXPECT_LT(miss("leftHandIK"), 0.03f);
  EXPECT_LT(miss("rightHandIK"), 0.03f);
}

}  // namespace
}  // namespace openride::rider::test
