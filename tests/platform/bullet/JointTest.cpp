// Configurable joints: locked, limited and free axes, drives, frames, projection.
#include <cmath>

#include "tests/support/PhysicsFixture.h"
#include "core/physics/ConfigurableJoint.h"

namespace openride::testing {
namespace {

using physics::ConfigurableJoint;
using physics::JointMotion;

// Checks the joint by stepping real bodies and reading back its position and angles, often beside
// the transforms so that a wrong report can't hide a wrong motion. slider() holds one body to the
// world and wheelPair() joins a wheel to a frame; tests then change motions, limits, drives and
// targets on the live joint, and step. Positions and angles are measured from the rest pose the
// joint took when it was built or when setAxis() last ran, so a slider at world y 5 reads 0.
class JointTest : public PhysicsFixture {
 protected:
  // A 1 kg slider held to the world, free along y only; no gravity.
  ConfigurableJoint& slider(physics::RigidBody*& bodyOut) {
    auto& body = crate({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1, "Slider");
    body.setAffectedByGravity(false);
    auto& j = body.object().addComponent<ConfigurableJoint>();
    j.xMotion = j.zMotion = JointMotion::Locked;
    j.angularXMotion = j.angularYMotion = j.angularZMotion = JointMotion::Locked;
    j.yMotion = JointMotion::Free;
    bodyOut = &body;
    steps(1);
    return j;
  }
};

TEST_F(JointTest, YDriveSpringsTheSliderBackToRestAndLockedAxesStayPut) {
  struct Case {
    float spring, damper;  // a soft drive, and one far stiffer than a 0.02 s step can show
    bool movesVisibly;
  };
  // Undriven, the 4 m/s push would move the slider 8 cm in one step. For the stiff drive spring *
  // step² / mass is 50000 * 0.0004 / 1 = 20, far past the 4 at which an explicitly stepped,
  // undamped spring diverges, so this case also shows that the drive stays stable.
  for (Case c : {Case{400, 30, true}, Case{50000, 2000, false}}) {
    physics::RigidBody* body = nullptr;
    ConfigurableJoint& j = slider(body);
    j.yDrive.positionSpring = c.spring;
    j.yDrive.positionDamper = c.damper;
    j.applySettings();
    body->addForce({0, 4, 0}, physics::ForceKind::VelocityChange);
    steps(1);
    if (c.movesVisibly) {
      EXPECT_GT(j.currentPosition().y, 0.01f) << "spring " << c.spring;
    }
    // Sideways pushes meet the locked axes.
    for (int i = 0; i < 100; ++i) {
      body->addForce({30, 0, 30}, physics::ForceKind::Force);
      steps(1);
    }
    EXPECT_NEAR(j.currentPosition().y, 0, 0.01f) << "spring " << c.spring;
    EXPECT_NEAR(body->transform().position().y, 5, 0.01f);
    EXPECT_NEAR(body->transform().position().x, 0, 0.01f);
    EXPECT_NEAR(body->transform().position().z, 0, 0.01f);
    engine.destroy(body->object());
    steps(1);
  }
}

TEST_F(JointTest, DriveHoldsTheTargetPositionAgainstGravityWithinItsStiffness) {
  physics::RigidBody* body = nullptr;
  ConfigurableJoint& j = slider(body);
  j.yDrive.positionSpring = 500;
  j.yDrive.positionDamper = 40;
  // Measured from rest, so the goal is world y 5.5 and the sagging slider settles at 0.5 - 0.0196
  // = 0.4804. The tolerance is tighter than the sag, so a slider resting exactly on the target
  // would fail.
  j.targetPosition = {0, 0.5f, 0};
  body->setAffectedByGravity(true);
  steps(200);
  // Spring 500 N/m against 9.81 N settles 2 cm below its target.
  EXPECT_NEAR(j.currentPosition().y, 0.5f - 9.81f / 500, 0.01f);
}

TEST_F(JointTest, LimitedMotionStopsAtItsLimit) {
  physics::RigidBody* body = nullptr;
  ConfigurableJoint& j = slider(body);
  j.yMotion = JointMotion::Limited;
  // One value bounds both directions: the slider is pressed against +0.2 first and then against
  // -0.2.
  j.linearLimit.limit = 0.2f;
  for (int i = 0; i < 100; ++i) {
    body->addForce({0, 20, 0});
    steps(1);
  }
  EXPECT_NEAR(j.currentPosition().y, 0.2f, 0.02f);
  EXPECT_NEAR(body->transform().position().y, 5.2f, 0.02f);
  for (int i = 0; i < 100; ++i) {
    body->addForce({0, -20, 0});
    steps(1);
  }
  EXPECT_NEAR(j.currentPosition().y, -0.2f, 0.02f);
}

TEST_F(JointTest, SoftLimitGivesUnderLoadAndSpringsBack) {
  physics::RigidBody* body = nullptr;
  ConfigurableJoint& j = slider(body);
  j.yMotion = JointMotion::Limited;
  j.linearLimit.limit = 0.01f;
  j.linearLimitSpring = {2000, 100};
  for (int i = 0; i < 100; ++i) {
    body->addForce({0, 100, 0});  // 100 N past a 2000 N/m limit: 5 cm beyond it
    steps(1);
  }
  EXPECT_NEAR(j.currentPosition().y, 0.01f + 100.0f / 2000, 0.01f);
  // With the load gone the spring brings it back only as far as the limit. Inside ±1 cm nothing
  // pulls, so any place in that range passes, with 2 mm to spare.
  steps(100);
  EXPECT_LE(j.currentPosition().y, 0.012f);
  EXPECT_GE(j.currentPosition().y, -0.012f);
}

TEST_F(JointTest, AngularLimitStopsTheTurn) {
  auto& body = crate({0, 5, 0}, {1, 0.2f, 0.2f}, 1, "Arm");
  body.setAffectedByGravity(false);
  auto& j = body.object().addComponent<ConfigurableJoint>();
  j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
  j.angularYMotion = j.angularZMotion = JointMotion::Locked;
  j.angularXMotion = JointMotion::Limited;
  // The two sides differ, so limits that were swapped and mirrored would show as stops at 20 and
  // -30.
  j.lowAngularXLimit.limit = -20;
  j.highAngularXLimit.limit = 30;
  steps(1);
  for (int i = 0; i < 100; ++i) {
    body.addTorque({2, 0, 0});
    steps(1);
  }
  EXPECT_NEAR(j.currentAngles().x, 30, 1.5f);
  EXPECT_NEAR(body.transform().toEuler().x, 30, 1.5f);
  for (int i = 0; i < 100; ++i) {
    body.addTorque({-2, 0, 0});
    steps(1);
  }
  EXPECT_NEAR(j.currentAngles().x, -20, 1.5f);
}

// A bike-like pair: a body and a wheel joined on the wheel's x axis.
struct Pair {
  physics::RigidBody* frame;
  physics::RigidBody* wheel;
  ConfigurableJoint* joint;
};

class WheelJointTest : public JointTest {
 protected:
  Pair wheelPair() {
    // The frame's front face is at z = 1 and the wheel reaches back to 0.85, so the shapes
    // overlap; a contact between the two would work against the joint.
    auto& frame = crate({0, 5, 0}, {0.4f, 0.4f, 2}, 10, "Frame");
    frame.setAffectedByGravity(false);
    auto& wheel = ball({0, 5, 1.2f}, 0.35f, 2, "Wheel");
    wheel.setAffectedByGravity(false);
    wheel.setAngularDamping(0);
    // The wheel's inertia is 0.4 * 2 * 0.35² = 0.098, so an impulse of 20 asks for some 200 rad/s,
    // far above the default limit.
    wheel.setMaxAngularVelocity(math::kInfinity);
    auto& j = wheel.object().addComponent<ConfigurableJoint>();
    j.connectedBody = &frame;
    j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
    j.angularYMotion = j.angularZMotion = JointMotion::Locked;
    j.angularXMotion = JointMotion::Free;
    steps(1);
    return {&frame, &wheel, &j};
  }
};

TEST_F(WheelJointTest, FreeAxisSpinsWhileLockedAxesCarryTheWheel) {
  Pair p = wheelPair();
  p.wheel->addTorque({20, 0, 0}, physics::ForceKind::Impulse);
  // Only the frame is given a speed. Shared over both masses that leaves 10 * 3 / 12 = 2.5 m/s, so
  // after 1 s the wheel should be near 1.2 + 2.5 = 3.7 along z, which it reaches only if the joint
  // pulls it.
  p.frame->setVelocity({0, 0, 3});
  steps(50);
  const Vec3 spin = p.wheel->transform().toLocalDirection(p.wheel->angularVelocity());
  EXPECT_GT(std::fabs(spin.x), 5);
  EXPECT_NEAR(Vec3::distance(p.wheel->transform().position(), p.frame->transform().position()), 1.2f, 0.02f);
  EXPECT_GT(p.wheel->transform().position().z, 3.5f);
}

TEST_F(WheelJointTest, SettingTheAxisRebuildsTheFrameFromCurrentRotations) {
  Pair p = wheelPair();
  // Steer: turn the wheel 30° about y, then rebuild the joint frame as the steering code does.
  p.wheel->transform().setRotation(Quat::euler(0, 30, 0));
  // Makes the present pose the new rest: the wheel stays at 30° in the world while the joint
  // reports 0. The later turn to 60° has no such call, so 30° is what it is pulled back to.
  p.joint->setAxis({1, 0, 0});
  steps(20);
  EXPECT_NEAR(p.wheel->transform().toEuler().y, 30, 0.5f);
  EXPECT_NEAR(p.joint->currentAngles().y, 0, 0.5f);
  // Without the rebuild the locked axes pull it back to the old rest rotation.
  p.wheel->transform().setRotation(Quat::euler(0, 60, 0));
  steps(50);
  EXPECT_NEAR(p.wheel->transform().toEuler().y, 30, 1.0f);
}

// Steering asks for a new rest pose every step; a drive edited in one of those
// steps must still take hold, and keep holding while the steering goes on:
// its target, 40° on from a rest that follows the wheel, turns it on and on.
TEST_F(WheelJointTest, ADriveEditedWhileTheAxisIsSetEveryStepTakesHold) {
  Pair p = wheelPair();
  auto steer = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // A new rest is asked for before each step, so drive edits made between two steer() calls
      // reach the simulation together with a rebuild and never in a step of their own.
      p.joint->setAxis({1, 0, 0});
      steps(1);
    }
  };
  auto spin = [&] { return std::fabs(p.wheel->transform().toLocalDirection(p.wheel->angularVelocity()).x); };
  steer(10);
  EXPECT_LT(spin(), 0.1f) << "no drive yet";
  p.joint->angularXDrive.positionSpring = 50;
  p.joint->angularXDrive.positionDamper = 5;
  p.joint->targetRotation = Quat::euler(40, 0, 0);
  steer(100);
  EXPECT_GT(spin(), 1) << "the drive edited in a steered step never took hold";
}

TEST_F(WheelJointTest, AngularXDriveTurnsTheWheelTowardsTheTargetRotation) {
  Pair p = wheelPair();
  p.joint->angularXDrive.positionSpring = 50;
  p.joint->angularXDrive.positionDamper = 5;
  p.joint->targetRotation = Quat::euler(40, 0, 0);
  // The rest stays put here, unlike in the steered test, so the turn ends at 40° instead of going
  // on.
  steps(150);
  EXPECT_NEAR(p.joint->currentAngles().x, 40, 2);
}

TEST_F(WheelJointTest, SlerpDriveTurnsTheWheelTowardsTheTargetRotation) {
  Pair p = wheelPair();
  // The target turns about z, which wheelPair() locks, so the axis has to be freed first. In Slerp
  // mode the one slerpDrive turns the wheel in place of the separate axis drives.
  p.joint->angularYMotion = p.joint->angularZMotion = JointMotion::Free;
  p.joint->rotationDriveMode = physics::RotationDriveMode::Slerp;
  p.joint->slerpDrive.positionSpring = 20;
  p.joint->slerpDrive.positionDamper = 2;
  p.joint->targetRotation = Quat::euler(0, 0, 35);
  steps(200);
  EXPECT_NEAR(p.joint->currentAngles().z, 35, 2);
  EXPECT_NEAR(p.joint->currentAngles().x, 0, 2);
}

TEST_F(JointTest, DamperDrivesTheSliderAtTheTargetVelocity) {
  physics::RigidBody* body = nullptr;
  ConfigurableJoint& j = slider(body);
  // No spring is set: the force follows damper * (target - velocity) and fades as 1.5 m/s is
  // reached. A spring would pull the slider back as it travels some 3 m from rest.
  j.yDrive.positionDamper = 50;
  j.targetVelocity = {0, 1.5f, 0};
  steps(100);
  EXPECT_NEAR(body->velocity().y, 1.5f, 0.05f);
  EXPECT_NEAR(body->velocity().x, 0, 1e-3f);
}

TEST_F(WheelJointTest, SwappedBodiesReportAndReachTheSameTarget) {
  Pair p = wheelPair();
  p.joint->swapBodies = true;
  p.joint->angularXDrive.positionSpring = 50;
  p.joint->angularXDrive.positionDamper = 5;
  p.joint->targetRotation = Quat::euler(40, 0, 0);
  steps(150);
  EXPECT_NEAR(p.joint->currentAngles().x, 40, 2);
  // Worked out from the two transforms, without the joint: a sign turned round in both the drive
  // and the report would still give 40 above but -40 here.
  const Quat relative = p.frame->transform().rotation().inverse() * p.wheel->transform().rotation();
  EXPECT_NEAR(relative.toEuler().x, 40, 2);
}

TEST_F(JointTest, WorldSpaceConfigurationUsesWorldAxes) {
  struct Case {
    bool worldSpace;
    bool turnsAboutWorldX;  // the free angular x axis is world x, not the object's (turned) x
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    auto& body = crate({0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1, "Turned");
    body.setAffectedByGravity(false);
    // Turned before the joint is added, so the joint's frame is built from this pose. The body's z
    // is then world x: with object axes the push meets the locked z axis, with world axes the free
    // x.
    body.transform().setRotation(Quat::euler(0, 90, 0));  // its own x is world -z
    auto& j = body.object().addComponent<ConfigurableJoint>();
    j.configuredInWorldSpace = c.worldSpace;
    j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
    j.angularYMotion = j.angularZMotion = JointMotion::Locked;
    steps(1);
    body.addTorque({1, 0, 0}, physics::ForceKind::VelocityChange);
    steps(10);
    EXPECT_EQ(body.angularVelocity().length() > 0.5f, c.turnsAboutWorldX) << "world space " << c.worldSpace;
    engine.destroy(body.object());
    steps(1);
  }
}

TEST_F(JointTest, ProjectionSnapsADriftedBodyBack) {
  auto& anchorBody = crate({0, 5, 0}, {0.3f, 0.3f, 0.3f}, 1, "Anchor");
  // The anchor can't be pulled, so the limb has to do all the moving.
  anchorBody.setKinematic(true);
  auto& limb = crate({0, 4, 0}, {0.3f, 0.3f, 0.3f}, 1, "Limb");
  auto& j = limb.object().addComponent<ConfigurableJoint>();
  j.connectedBody = &anchorBody;
  j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
  j.projectionMode = physics::JointProjectionMode::PositionAndRotation;
  // The limb's rest is 1 m below the anchor, at y 4. Projection may leave it 0.05 off, so the
  // check allows 0.06.
  j.projectionDistance = 0.05f;
  steps(1);
  limb.transform().setPosition({0, 2, 0});  // 2 m off: far beyond what one solver step fixes
  steps(1);
  EXPECT_LT(Vec3::distance(limb.transform().position(), {0, 4, 0}), 0.06f);
}

}  // namespace
}  // namespace openride::testing
