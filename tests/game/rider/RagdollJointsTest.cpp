// The active ragdoll's joints on Bullet: a joint's slerp drive pulls its limb
// towards the rotation its animated bone has taken since the start, as hard as
// the stiffness says; the set-up keeps a fully limited joint's limits and
// frees any other; and the ragdoll starts in the rider's pose, which the
// animated skeleton then takes from it.
#include <gtest/gtest.h>

#include "core/physics/CapsuleCollider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/Physics.h"
#include "core/scene/Template.h"
#include "game/rider/MotoRagdollJointConfig.h"
#include "game/rider/MotoRagdollJointImitation.h"
#include "tests/game/rider/RiderFixture.h"
#include "tests/support/PhysicsFixture.h"

namespace openride::rider::test {
namespace {

using physics::JointMotion;

// A forearm jointed to a held upper arm, weightless, and the bone it follows.
class DrivenLimb : public openride::testing::PhysicsFixture {
 protected:
  DrivenLimb() {
    physics::Physics::setGravity({0, 0, 0});
    SceneObject& arm = engine.createObject("mixamorig:LeftArm");
    body(arm, {0, 2, 0}, 5).setKinematic(true);
    SceneObject& fore = engine.createObject("mixamorig:LeftForeArm", &arm.transform());
    // Shaped as the ragdoll's forearm: a capsule along the bone.
    auto& capsule = fore.addComponent<physics::CapsuleCollider>();
    capsule.radius = 0.04f;
    capsule.height = 0.32f;
    capsule.direction = 0;
    limb = &body(fore, {0.3f, 2, 0}, 2);
    joint = &fore.addComponent<physics::ConfigurableJoint>();
    joint->connectedBody = Ref<physics::RigidBody>(&arm.component<physics::RigidBody>()[0]);
    joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = JointMotion::Limited;
    joint->lowAngularXLimit.limit = -80;
    joint->highAngularXLimit.limit = 80;
    joint->angularYLimit.limit = 80;
    joint->angularZLimit.limit = 80;
    bone = &engine.createObject("mixamorig:LeftForeArm (animated)").transform();
  }
  MotoRagdollJointConfig& follow(float stiffness) {
    auto& c = limb->object().addComponent<MotoRagdollJointConfig>();
    c.torqueForce = stiffness;
    c.angularDamping = stiffness / 3;
    c.target = Ref<Transform>(bone);
    steps(1);
    return c;
  }
  physics::RigidBody* limb = nullptr;
  physics::ConfigurableJoint* joint = nullptr;
  Transform* bone = nullptr;
};

TEST_F(DrivenLimb, TheDrivePullsTheLimbTowardsTheBonesTurnSinceTheStart) {
  bone->setLocalRotation(Quat::euler(0, 10, 0));  // the bone's pose when the drive starts
  follow(300);
  EXPECT_EQ(joint->rotationDriveMode, physics::RotationDriveMode::Slerp);
  EXPECT_FLOAT_EQ(joint->slerpDrive.positionSpring, 300);
  EXPECT_FLOAT_EQ(joint->slerpDrive.positionDamper, 100);
  EXPECT_FLOAT_EQ(joint->slerpDrive.maximumForce, 2000);
  struct Case {
    Vec3 turn;  // the bone's turn from its start, Euler degrees
  } cases[] = {{{40, 0, 0}}, {{0, 0, -35}}, {{0, 0, 0}}};
  for (const Case& c : cases) {
    bone->setLocalRotation(Quat::euler(c.turn) * Quat::euler(0, 10, 0));
    steps(150);
    EXPECT_LT(Quat::angle(limb->transform().localRotation(), Quat::euler(c.turn)), 1.0f)
        << "turn " << c.turn << ": the limb is at " << limb->transform().localEuler();
  }
}

TEST_F(DrivenLimb, WithoutStiffnessTheLimbHangsWhereItIs) {
  follow(0);
  bone->setLocalRotation(Quat::euler(40, 0, 0));
  steps(150);
  EXPECT_LT(Quat::angle(limb->transform().localRotation(), Quat::identity()), 1.0f);
}

TEST_F(DrivenLimb, AFullyLimitedJointKeepsItsLimitsAndAnyOtherTurnsFreely) {
  struct Case {
    JointMotion x, y, z;
    JointMotion expected;
  } cases[] = {
      {JointMotion::Limited, JointMotion::Limited, JointMotion::Limited, JointMotion::Limited},
      {JointMotion::Limited, JointMotion::Locked, JointMotion::Limited, JointMotion::Free},
      {JointMotion::Free, JointMotion::Limited, JointMotion::Limited, JointMotion::Free},
  };
  for (const Case& c : cases) {
    joint->angularXMotion = c.x;
    joint->angularYMotion = c.y;
    joint->angularZMotion = c.z;
    joint->xMotion = JointMotion::Free;
    auto& config = limb->object().addComponent<MotoRagdollJointConfig>();
    steps(1);
    EXPECT_EQ(joint->angularXMotion, c.expected);
    EXPECT_EQ(joint->angularYMotion, c.expected);
    EXPECT_EQ(joint->angularZMotion, c.expected);
    EXPECT_EQ(joint->xMotion, JointMotion::Locked) << "the limbs never come apart";
    EXPECT_TRUE(joint->swapBodies);
    EXPECT_FLOAT_EQ(joint->lowAngularXLimit.limit, -80);
    limb->object().removeComponent(&config);
  }
}

// The crash copies the ragdoll in the rider's pose; the joints' followers then
// give that pose to the animated skeleton, so its clip starts from it.
TEST(RagdollPose, TheRagdollTakesTheRidersPoseAndHandsItToTheAnimatedSkeleton) {
  RiderOnMoto r;
  Transform& head = r.find("mixamorig:Head");
  head.setLocalRotation(Quat::euler(-20, 35, 0));
  r.anim->setEnabled(false);
  r.crash->dislodged = true;
  r.world.frame();  // the crash copies the ragdoll
  ASSERT_TRUE(r.crash->instantiatedRagdoll);
  SceneObject& ragdoll = *r.crash->instantiatedRagdoll;
  auto* imitation = ragdoll.component<MotoRagdollJointImitation>();
  r.world.frame();  // it starts: pose, velocity, followers
  ASSERT_TRUE(imitation->Controladordamoto);
  EXPECT_EQ(imitation->Controladordamoto.get(), r.bike);
  EXPECT_EQ(imitation->CharacterCopyPosition.get(), &r.anim->object());
  EXPECT_FALSE(imitation->confJoints.empty());
  EXPECT_FALSE(imitation->allAnimTrans.empty());
  for (auto& joint : imitation->confJoints) {
    auto* follower = joint->object().component<MotoRagdollJointConfig>();
    ASSERT_NE(follower, nullptr) << joint->object().name();
    ASSERT_TRUE(follower->target) << joint->object().name();
    EXPECT_EQ(follower->target->object().name(), joint->object().name());
    EXPECT_FLOAT_EQ(follower->torqueForce, imitation->Stiffness);
    auto* body = joint->object().component<physics::RigidBody>();
    EXPECT_FLOAT_EQ(body->mass(), static_cast<float>(imitation->bodyPartMass));
    EXPECT_EQ(body->solverIterations(), 4);
  }
  r.world.frame();  // the followers' first frame copies the pose on
  Transform* ragdollHead = ragdoll.transform().findDeep("mixamorig:Head");
  Transform* animatedHead = imitation->CharacterCopyAnimations->transform().findDeep("mixamorig:Head");
  ASSERT_TRUE(ragdollHead && animatedHead);
  // The clip leaves the head alone: it keeps the pose it was handed.
  EXPECT_LT(Quat::angle(animatedHead->localRotation(), head.localRotation()), 0.5f);
  // A step of the fall has moved the ragdoll's head since, a little.
  EXPECT_LT(Quat::angle(ragdollHead->localRotation(), head.localRotation()), 6.0f) << "the rider's pose";
}

}  // namespace
}  // namespace openride::rider::test
