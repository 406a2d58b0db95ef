// The rider's two views on the moto from its template: the camera button
// swaps the chase camera for the one the bike carries and hides the backpack
// from it, refuses while the rider is thrown off, and the bike's camera
// tilts with the wheelie. A crash turns the view in use to the ragdoll.
#include <gtest/gtest.h>

#include "core/render/Camera.h"
#include "game/cameras/MotoCamera.h"
#include "game/cameras/TrocarCamera.h"
#include "game/rider/CairdaBAKES.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::cameras {
namespace {

using bike::test::BikeWorld;

struct Views {
  BikeWorld world;
  render::Camera* main = nullptr;
  bike::fisicaBIKES* bike = nullptr;
  TrocarCamera* views = nullptr;
  rider::CairdaBAKES* crash = nullptr;

  Views() {
    world.ground();
    SceneObject& camera = world.engine.createObject("Main Camera");
    camera.setTag("MainCamera");
    main = &camera.addComponent<render::Camera>();
    camera.addComponent<MotoCamera>();
    bike = &world.spawn("moto");
    crash = bike->object().component<rider::CairdaBAKES>();
    views = bike->transform().find("Canvas CAMERA")->object().component<TrocarCamera>();
    world.frame();
  }
  SceneObject& backpack() const { return *crash->Mochila.at(0); }
  SceneObject& carried() const { return views->camera2->object(); }
};

TEST(CameraSwitch, TheButtonSwapsTheViewsAndHidesTheBackpackFromTheBikesOwn) {
  Views v;
  ASSERT_NE(v.views, nullptr);
  EXPECT_EQ(v.views->camera1.get(), v.main) << "camera 1 is the main camera";
  EXPECT_FALSE(v.carried().isActiveOwn());
  ASSERT_TRUE(v.backpack().isActiveOwn());

  ASSERT_TRUE(v.views->callOperation("SwitchCamera").ok()) << "the camera button calls it by name";
  EXPECT_FALSE(v.views->isCamera1Active);
  EXPECT_FALSE(v.main->object().isActiveOwn());
  EXPECT_TRUE(v.carried().isActiveOwn());
  EXPECT_FALSE(v.backpack().isActiveOwn());
  EXPECT_EQ(render::Camera::main(), v.views->camera2.get()) << "the bike's camera draws the view";

  v.views->SwitchCamera();
  EXPECT_TRUE(v.views->isCamera1Active);
  EXPECT_TRUE(v.main->object().isActiveOwn());
  EXPECT_FALSE(v.carried().isActiveOwn());
  EXPECT_TRUE(v.backpack().isActiveOwn());
}

TEST(CameraSwitch, ThrownOffTheButtonDoesNothing) {
  Views v;
  v.crash->dislodged = true;
  v.world.frame();
  v.views->SwitchCamera();
  EXPECT_TRUE(v.views->isCamera1Active);
  EXPECT_TRUE(v.main->object().isActiveOwn());
  EXPECT_FALSE(v.carried().isActiveOwn());
}

TEST(CameraSwitch, ACrashTurnsTheViewInUseAndTheRemountBringsItBack) {
  Views v;
  // Chase camera: it follows the ragdoll's hips.
  v.crash->dislodged = true;
  v.world.frame();
  ASSERT_TRUE(v.crash->instantiatedRagdoll);
  auto* follow = v.main->object().component<MotoCamera>();
  ASSERT_TRUE(follow->target);
  EXPECT_EQ(&follow->target->root(), &v.crash->instantiatedRagdoll->transform());
  v.crash->dislodged = false;
  v.world.frame();
  EXPECT_EQ(&follow->target->object(), &v.bike->object());

  // The bike's camera: it goes off with the crash and comes back with the remount.
  v.crash->safeTime = 0;
  v.views->SwitchCamera();
  v.crash->dislodged = true;
  v.world.frame();
  EXPECT_FALSE(v.carried().isActiveOwn());
  v.crash->dislodged = false;
  v.world.frame();
  EXPECT_TRUE(v.carried().isActiveOwn());
  EXPECT_TRUE(v.backpack().isActiveOwn()) << "the remount puts the backpack back on, whichever the view";
}

TEST(CameraSwitch, TheBikesCameraTiltsWithTheWheelieAndOvershootsOnALongFrame) {
  struct Case {
    bool wheelie;
    float noseUp;  // degrees
    float tilt;    // where camera 2 settles, degrees about its x axis
  } cases[] = {{true, 35, 15}, {false, 35, 10}, {true, 50, 30}, {true, 10, -10}};
  for (const Case& c : cases) {
    Views v;
    // The bike is held; the frame update would recompute the wheelie from the ground probes.
    v.bike->setEnabled(false);
    v.bike->rb->setKinematic(true);
    v.bike->transform().setRotation(Quat::euler(-c.noseUp, 20, 0));
    v.bike->isOnWheelie = c.wheelie;
    v.world.run(3.0f);
    EXPECT_LT(Quat::angle(v.carried().transform().localRotation(), Quat::euler(c.tilt, 0, 0)), 0.05f)
        << c.noseUp << (c.wheelie ? " on a wheelie" : "");
  }
  // From 10 degrees towards 15, a 0.3 s frame blends by 1.5: past the target.
  Views v;
  v.bike->setEnabled(false);
  v.bike->rb->setKinematic(true);
  v.world.run(3.0f);
  v.bike->transform().setRotation(Quat::euler(-35, 0, 0));
  v.bike->isOnWheelie = true;
  v.world.engine.runFrame(0.3f);
  EXPECT_NEAR(v.carried().transform().localEuler().x, 17.5f, 0.2f);
}

}  // namespace
}  // namespace openride::cameras
