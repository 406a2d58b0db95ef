// The suspension on the real joints: what set-up does to them, the unsigned
// numbers it replicates, and the drawn spring.
#include <cmath>

#include <gtest/gtest.h>

#include "core/math/MathUtil.h"
#include "core/physics/ConfigurableJoint.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

using physics::ConfigurableJoint;
using physics::JointMotion;

// Checks the suspension component by spawning a bike over ground and letting one frame run its
// set-up, with the enable switch already chosen. The cases then read the joints that set-up
// configured, or pose the swingarm and front slider by hand and call tick() or onUpdate()
// directly. tick() refreshes the replicated angle and elevation, while onUpdate() rescales the
// drawn spring. Poses are built from the rest values kept on the component, so set-up has to come
// first.
class Suspension : public ::testing::Test {
 protected:
  SuspensaodaBIKES& bikeWithSuspension(bool enable) {
    w.ground();
    fisicaBIKES& bike = w.spawn();
    auto* s = bike.component<SuspensaodaBIKES>();
    // Must precede the frame below: set-up runs there and locks or frees the joints by this flag.
    s->enable = enable;
    w.frame();  // set-up
    return *s;
  }
  // Dereferences without a check, so the object must exist and carry a joint.
  static ConfigurableJoint& jointOf(const Ref<SceneObject>& o) { return *o->component<ConfigurableJoint>(); }
  BikeWorld w;
};

TEST_F(Suspension, SetUpFreesTheTwoAxesAndPutsTheSpringsOnThem) {
  SuspensaodaBIKES& s = bikeWithSuspension(true);
  ConfigurableJoint& front = jointOf(s.fSuspension);
  EXPECT_EQ(front.yMotion, JointMotion::Limited);
  EXPECT_FLOAT_EQ(front.linearLimit.limit, 0.01f);
  EXPECT_FLOAT_EQ(front.linearLimitSpring.spring, 10000);
  EXPECT_FLOAT_EQ(front.linearLimitSpring.damper, 500);
  EXPECT_FLOAT_EQ(front.yDrive.positionSpring, s.frontSpring);
  EXPECT_FLOAT_EQ(front.yDrive.positionDamper, s.frontDamper);
  // With no force cap, the spring and damper figures alone decide how hard the drive pushes.
  EXPECT_TRUE(std::isinf(front.yDrive.maximumForce));
  ConfigurableJoint& rear = jointOf(s.rSuspension);
  EXPECT_EQ(rear.angularXMotion, JointMotion::Free);
  EXPECT_FLOAT_EQ(rear.angularXDrive.positionSpring, s.rearSpring);
  EXPECT_FLOAT_EQ(rear.angularXDrive.positionDamper, s.rearDamper);
}

TEST_F(Suspension, SwitchedOffBothJointsAreLockedAndTheNumbersStayZero) {
  SuspensaodaBIKES& s = bikeWithSuspension(false);
  EXPECT_EQ(jointOf(s.fSuspension).yMotion, JointMotion::Locked);
  EXPECT_EQ(jointOf(s.rSuspension).angularXMotion, JointMotion::Locked);
  fisicaBIKES& bike = *s.Controladordamoto;
  BikeWorld::setThrottle(bike, 1);
  for (int i = 0; i < 120; ++i) {
    w.frame();
    s.tick();
  }
  // Proves the bike really drove off, so the small readings below come from locked joints under
  // load and not from a bike standing still.
  EXPECT_GT(BikeWorld::speedOf(bike), 3.0f);
  // A locked joint still gives a little under load, far less than the sprung swing.
  EXPECT_LT(s.fSuspensionElevation.value(), 0.002f);
  EXPECT_LT(s.rSuspensionAngle.value(), 1.5f);
}

TEST_F(Suspension, TravelEitherWayIsReplicatedWithoutASign) {
  SuspensaodaBIKES& s = bikeWithSuspension(true);
  Transform& arm = s.rSuspension->transform();
  Transform& slider = s.fSuspension->transform();
  for (float degrees : {10.0f, -10.0f}) {
    // The turn is applied on top of the rest rotation, and no frame runs before tick(), so physics
    // cannot move the arm before it is measured.
    arm.setLocalRotation(s.rSuspensionAngleInitialRot * Quat::angleAxis(degrees, Vec3::right()));
    s.tick();
    EXPECT_NEAR(s.rSuspensionAngle.value(), 10.0f, 0.01f) << degrees;
  }
  for (float metres : {0.03f, -0.03f}) {
    slider.setLocalPosition(s.fSuspensionInitialPos + Vec3{0, metres, 0});
    s.tick();
    EXPECT_NEAR(s.fSuspensionElevation.value(), 0.03f, 1e-5f) << metres;
  }
  arm.setLocalRotation(s.rSuspensionAngleInitialRot);
  slider.setLocalPosition(s.fSuspensionInitialPos);
  s.tick();
  EXPECT_EQ(s.rSuspensionAngle.value(), 0.0f);
  EXPECT_EQ(s.fSuspensionElevation.value(), 0.0f);
}

TEST_F(Suspension, TheDrawnSpringShortensOnlyInsideTheSwingarmsWorkingRange) {
  SuspensaodaBIKES& s = bikeWithSuspension(true);
  ASSERT_TRUE(s.spring);
  Transform& bike = s.Controladordamoto->transform();
  Transform& arm = s.rSuspension->transform();
  Transform& spring = s.spring->transform();
  const Vec3 rest = s.initialSpringScale;
  // The angle is the swingarm's in the world: the bike's pitch counts as the arm's own swing does.
  struct Case {
    // The two pitches add up, and each degree takes 0.05 off the height: 4 + 4 = 8 degrees gives
    // 0.4. Sums of 0, 20 and beyond, or below zero (10 - 15 = -5), leave the spring alone;
    // expectedY is then unused.
    float armPitch, bikePitch;
    bool touched;
    float expectedY;
  } cases[] = {{10, 0, true, rest.y - 0.5f}, {5, 0, true, rest.y - 0.25f}, {0, 10, true, rest.y - 0.5f},
               {4, 4, true, rest.y - 0.4f},  {0, 0, false, 0},            {20, 0, false, 0},
               {25, 0, false, 0},            {-5, 0, false, 0},           {10, -15, false, 0}};
  for (const Case& c : cases) {
    // A scale no case expects, so an untouched spring can be told from one rewritten with its rest
    // size.
    const Vec3 marker{7, 7, 7};
    spring.setLocalScale(marker);
    bike.setRotation(Quat::euler(c.bikePitch, 0, 0));
    arm.setLocalRotation(Quat::euler(c.armPitch, 0, 0));
    s.onUpdate();
    if (c.touched) {
      EXPECT_NEAR(spring.localScale().y, c.expectedY, 1e-3f) << c.armPitch << " on a bike at " << c.bikePitch;
      EXPECT_FLOAT_EQ(spring.localScale().x, rest.x);
    } else {
      EXPECT_EQ(spring.localScale(), marker) << c.armPitch << " on a bike at " << c.bikePitch;
    }
  }
}

TEST(SuspensionAngle, NeverNegativeAndZeroWhenAllButEqual) {
  const Quat rest = Quat::euler(5, 0, 0);
  EXPECT_NEAR(suspensionAngleBetween(rest, rest * Quat::angleAxis(10, {1, 0, 0})), 10, 1e-2f);
  EXPECT_NEAR(suspensionAngleBetween(rest, rest * Quat::angleAxis(-10, {1, 0, 0})), 10, 1e-2f);
  // A dot product of 0.9999995 is inside the "equal" band.
  const float half = std::acos(0.9999995f);
  // The dot product with identity is this w, cos(half). The full turn is about 0.11 degrees, which
  // must still read as exactly zero.
  const Quat nearly(std::sin(half), 0, 0, std::cos(half));
  EXPECT_EQ(suspensionAngleBetween(Quat::identity(), nearly), 0.0f);
}

}  // namespace
}  // namespace openride::bike::test
