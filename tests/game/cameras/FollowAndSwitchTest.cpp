// The plain follow camera, the workshop drag band, and what the chase
// camera is pointed at.
#include <gtest/gtest.h>

#include "core/scene/Engine.h"
#include "game/cameras/DragCamera.h"
#include "game/cameras/MotoCamera.h"
#include "game/cameras/MotoTPSCamSwitch.h"
#include "game/rider/CairdaBAKES.h"
#include "game/cameras/ZarvoCameraFollow.h"

using namespace openride;
using namespace openride::cameras;

namespace {

constexpr float kFrame = 1.0f / 60;

TEST(ZarvoCameraFollow, ClosesItsFractionOfTheGapAndScalesItself) {
  Engine engine;
  SceneObject& target = engine.createObject("Target");
  target.transform().setEuler({0, 90, 0});
  auto& follow = engine.createObject("Camera").addComponent<ZarvoCameraFollow>();
  follow.target = &target.transform();
  follow.smoothSpeed = 0.5f;
  follow.scale = 2;
  engine.runFrame(kFrame);
  // Wanted spot: behind a bike facing +x, scale x distance back and `height` up: (-10, 2, 0).
  Vec3 p = follow.transform().position();
  EXPECT_NEAR(p.x, -5, 1e-4f);
  EXPECT_NEAR(p.y, 1, 1e-4f);
  EXPECT_NEAR(p.z, 0, 1e-4f);
  engine.runFrame(kFrame);
  EXPECT_NEAR(follow.transform().position().x, -7.5f, 1e-4f);
  EXPECT_EQ(follow.transform().localScale(), Vec3(2, 2, 2));
  Vec3 toLook = (Vec3(0, 1, 0) - follow.transform().position()).normalized();
  EXPECT_GT(Vec3::dot(follow.transform().forward(), toLook), 0.9999f);
}

TEST(DragCamera, OnlyTheMiddleThirdOfTheScreenTurnsTheRig) {
  DragCamera drag;
  const int width = 900;  // band: 300..600 pixels
  struct Step {
    std::optional<float> touchX;
    std::optional<float> axis;    // what the rig's axis is set to, if anything
    std::optional<float> lastX;   // afterwards
  };
  const Step steps[] = {
      {300, std::nullopt, 300},   // the band's left edge counts as inside
      {310, 3.0f, 310},           // (310 - 300) x 0.3
      {299, std::nullopt, 310},   // one pixel outside: lastX untouched
      {600, 87.0f, 600},          // measured from the old value; right edge inside
      {601, std::nullopt, 600},
      {std::nullopt, std::nullopt, std::nullopt},  // finger lifted: forgotten
      {400, std::nullopt, 400},
  };
  for (const Step& s : steps) {
    auto axis = drag.step(s.touchX, width);
    ASSERT_EQ(axis.has_value(), s.axis.has_value()) << "touch " << s.touchX.value_or(-1);
    if (axis) {
      EXPECT_FLOAT_EQ(*axis, *s.axis);
    }
    EXPECT_EQ(drag.lastX, s.lastX);
  }
}

class CamSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = &engine.createObject("Camera").addComponent<MotoCamera>();
    bikeRoot = &engine.createObject("Bike");
    crash = &bikeRoot->addComponent<rider::CairdaBAKES>();
    seat = &engine.createObject("Seat", &bikeRoot->transform());
    camSwitch = &engine.createObject("Switch").addComponent<MotoTPSCamSwitch>();
    camSwitch->target = seat;
  }
  Engine engine;
  MotoCamera* camera = nullptr;
  SceneObject* bikeRoot = nullptr;
  SceneObject* seat = nullptr;
  MotoTPSCamSwitch* camSwitch = nullptr;
  rider::CairdaBAKES* crash = nullptr;
};

TEST_F(CamSwitchTest, FollowsTheBikesRoot) {
  engine.runFrame(kFrame);
  EXPECT_EQ(camera->target.get(), &bikeRoot->transform());
}

TEST_F(CamSwitchTest, AnActiveExternalCharacterTakesTheCameraAndAnInactiveOneLeavesItAlone) {
  SceneObject& walker = engine.createObject("Walker");
  camSwitch->externalCharacter = &walker;
  engine.runFrame(kFrame);
  EXPECT_EQ(camera->target.get(), &walker.transform());
  walker.setActive(false);
  camera->target = &seat->transform();
  engine.runFrame(kFrame);
  EXPECT_EQ(camera->target.get(), &seat->transform());  // nothing changes, not even back to the bike
}

TEST_F(CamSwitchTest, WhileTheRiderIsOffTheCameraFollowsTheRagdollsHipsThenTheBikeAgain) {
  SceneObject& ragdoll = engine.createObject("Ragdoll");
  SceneObject& body = engine.createObject("Body", &ragdoll.transform());
  SceneObject& hips = engine.createObject("mixamorig:Hips", &body.transform());
  // Thrown off as the crash component sees it, its steps already run.
  crash->dislodged = true;
  crash->prevDislodged = true;
  crash->safeTime = 100;
  engine.runFrame(kFrame);
  EXPECT_EQ(camera->target.get(), &bikeRoot->transform()) << "no ragdoll yet: the bike";
  crash->instantiatedRagdoll = &ragdoll;
  engine.runFrame(kFrame);
  EXPECT_EQ(camera->target.get(), &hips.transform());
  crash->dislodged = false;
  crash->prevDislodged = false;
  engine.runFrame(kFrame);
  EXPECT_EQ(camera->target.get(), &bikeRoot->transform());
}

}  // namespace
