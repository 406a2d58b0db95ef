// The crash on the real bike and physics: a wheelie held at speed, pushed
// over its balance point as a kerb under the front wheel would, loops the
// bike past the threshold; the rider comes off as a ragdoll that carries on
// with the rider's pose, the chase camera turns to it,
// and the respawn puts the rider back with the bike in control again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "core/physics/ConfigurableJoint.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Template.h"
#include "core/scene/Transform.h"
#include "game/cameras/MotoCamera.h"
#include "game/cameras/MotoTPSCamSwitch.h"
#include "game/rider/CairdaBAKES.h"
#include "game/rider/MotoRagdollJointImitation.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::rider::test {
namespace {

using bike::test::BikeWorld;

int ragdollsIn(Engine& engine) {
  return static_cast<int>(engine.findAll<MotoRagdollJointImitation>(true).size());
}

TEST(CrashRide, AHeldWheelieThrowsTheRiderOffAndTheRespawnPutsItBack) {
  BikeWorld world;
  world.ground();
  SceneObject& cameraObject = world.engine.createObject("Camera");
  auto& chase = cameraObject.addComponent<cameras::MotoCamera>();
  bike::fisicaBIKES& bike = world.spawn("moto");
  auto& camSwitch = cameraObject.addComponent<cameras::MotoTPSCamSwitch>();
  camSwitch.target = Ref<SceneObject>(&bike.object());
  auto* crash = bike.object().component<CairdaBAKES>();
  ASSERT_NE(crash, nullptr) << "the bike template carries the crash component";

  // The ragdoll's own pose, as the template holds it, by limb.
  std::map<std::string, Quat> templatePose;
  {
    auto fresh = instantiate("ragdoll", {0, -50, 0}, Quat::identity());
    ASSERT_TRUE(fresh) << fresh.error().message;
    for (auto* joint : fresh.value()->componentsInSubtree<physics::ConfigurableJoint>(true))
      templatePose[joint->object().name()] = joint->transform().localRotation();
    world.engine.destroy(*fresh.value());
    world.frame();
  }

  for (int round = 0; round < 2; ++round) {
    // Up to speed, then the wheelie held with the throttle open.
    BikeWorld::setThrottle(bike, 1);
    world.run(3.0f);
    bike.wheelieInput = true;
    Vec3 bikeVelocity;
    float seconds = 0, highest = 0;
    while (!crash->dislodged.value() && seconds < 15) {
      bikeVelocity = bike.rb->velocity();
      highest = std::max(highest, crash->wheelieAngle);
      // The street bike's wheelie levels out below 80 degrees on flat ground;
      // once the nose is well up, a kick backwards takes it over.
      if (crash->wheelieAngle > 50) bike.rb->setAngularVelocity(bike.transform().right() * -4.0f);
      world.frame();
      seconds += BikeWorld::kFrame;
    }
    ASSERT_TRUE(crash->dislodged.value()) << "round " << round << ": the wheelie never looped past "
                                          << crash->Queda << " degrees (highest " << highest << ", speed " << bikeVelocity.length() << ")";
    bike.wheelieInput = false;
    BikeWorld::setThrottle(bike, 0);
    // The rider's limbs away from the seated pose the ragdoll is built in, as
    // the riding animation has them at any moment.
    Transform* rider = bike.transform().find("Rider");
    ASSERT_NE(rider, nullptr);
    for (const auto& [limb, seated] : templatePose) {
      if (Transform* bone = rider->findDeep(limb)) bone->setLocalRotation(seated * Quat::euler(round ? -30.0f : 30.0f, 0, 0));
    }
    world.frame();  // the crash steps run at the owner's next frame
    world.frame();  // and the ragdoll starts in the frame after

    ASSERT_TRUE(crash->instantiatedRagdoll);
    EXPECT_EQ(ragdollsIn(world.engine), 1) << "one ragdoll at a time";
    SceneObject& ragdoll = *crash->instantiatedRagdoll;
    // The ragdoll's start: the rider's pose on every limb (its velocity: RagdollStart).
    // A physics step has moved the limbs since: the pose must be far nearer the rider's than the template's.
    float offRider = 0, templateOffRider = 0;
    for (auto* joint : ragdoll.componentsInSubtree<physics::ConfigurableJoint>(true)) {
      Transform* bone = rider->findDeep(joint->object().name());
      ASSERT_NE(bone, nullptr) << joint->object().name();
      offRider += Quat::angle(joint->transform().localRotation(), bone->localRotation());
      templateOffRider += Quat::angle(templatePose[joint->object().name()], bone->localRotation());
    }
    EXPECT_LT(offRider, 0.5f * templateOffRider) << "the ragdoll did not take the rider's pose: " << offRider
                                                 << " degrees off it in all, the template " << templateOffRider;
    world.run(0.5f);
    EXPECT_FALSE(bike.enabled()) << "the bike has left the rider's control";
    ASSERT_TRUE(chase.target);
    EXPECT_EQ(chase.target->object().name(), "mixamorig:Hips") << "the camera follows the ragdoll";
    EXPECT_EQ(&chase.target->root(), &ragdoll.transform());

    // The respawn: back upright, rider on.
    bike.rb->setVelocity({});
    bike.rb->setAngularVelocity({});
    bike.transform().setRotation(Quat::euler(0, 0, 0));
    bike.transform().setPosition(bike.transform().position() + Vec3{0, 0.5f, 0});
    crash->dislodged = false;
    world.run(0.5f);
    EXPECT_TRUE(bike.enabled()) << "the controller is back on 0.25 s after the remount";
    EXPECT_FALSE(crash->instantiatedRagdoll);
    EXPECT_EQ(ragdollsIn(world.engine), 0) << "the ragdoll is not left behind";
    EXPECT_EQ(&chase.target->object(), &bike.object()) << "the camera is back on the bike";
    EXPECT_TRUE(approxEqual(bike.rb->centerOfMass(), bike.centerOfMassOffset, 1e-4f));
    EXPECT_GT(crash->safeTime, 4.0f);
  }
}

}  // namespace
}  // namespace openride::rider::test
