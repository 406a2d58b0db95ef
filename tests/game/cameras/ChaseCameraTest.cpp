// The chase camera and its look component: swing behind the bike, pull back
// to its distance, hold its heading while the player turns the view, and
// keep pitch inside its range.
#include <gtest/gtest.h>

#include <cmath>

#include "core/input/InputState.h"
#include "core/math/MathUtil.h"
#include "core/scene/Engine.h"
#include "game/cameras/MotoCamera.h"
#include "game/cameras/MotoPerfectMouseLook.h"

using namespace openride;
using namespace openride::cameras;

namespace {

constexpr float kFrame = 1.0f / 60;

class ChaseCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.setService<input::InputState>(&input);
    bike = &engine.createObject("Bike");
    cameraObject = &engine.createObject("Camera");
    camera = &cameraObject->addComponent<MotoCamera>();
    camera->target = &bike->transform();
  }

  float headingDifference() const {
    return std::fabs(math::deltaAngle(cameraObject->transform().toEuler().y, bike->transform().toEuler().y));
  }
  // Where the camera stands around the bike, as the heading from it to the bike (degrees).
  float standingHeading() const {
    Vec3 d = bike->transform().position() - cameraObject->transform().position();
    return math::wrapAngle(std::atan2(d.x, d.z) * math::kRad2Deg);
  }

  input::InputState input;
  Engine engine;
  SceneObject* bike = nullptr;
  SceneObject* cameraObject = nullptr;
  MotoCamera* camera = nullptr;
};

TEST_F(ChaseCameraTest, PullsBackFromTheBikeToItsDistanceAndSitsBehindIt) {
  camera->distance = 6;
  camera->height = 2;
  engine.runFrame(kFrame);
  // The distance starts at 0 and is smoothed out over about a tenth of a second.
  EXPECT_LT(camera->usedDistance, 6.0f);
  EXPECT_GT(camera->usedDistance, 0.0f);
  engine.runFrames(240, kFrame);
  EXPECT_NEAR(camera->usedDistance, 6.0f, 0.01f);
  Vec3 p = cameraObject->transform().position();
  EXPECT_NEAR(p.x, 0, 0.01f);
  EXPECT_NEAR(p.z, -6, 0.01f);   // behind: the bike faces +z
  EXPECT_NEAR(p.y, 2, 0.05f);    // risen to its height
  // Looking at the bike.
  Vec3 toBike = (bike->transform().position() - p).normalized();
  EXPECT_GT(Vec3::dot(cameraObject->transform().forward(), toBike), 0.999f);
}

TEST_F(ChaseCameraTest, SwingsBehindATurnedBikeOverItsSnapTime) {
  engine.runFrames(60, kFrame);
  bike->transform().setEuler({0, 90, 0});
  engine.runFrame(kFrame);
  float afterOneFrame = headingDifference();
  EXPECT_GT(afterOneFrame, 60.0f);  // smoothed, not snapped
  engine.runFrames(180, kFrame);
  EXPECT_LT(headingDifference(), 0.5f);
  Vec3 p = cameraObject->transform().position();
  EXPECT_NEAR(p.x, -camera->distance, 0.1f);  // behind a bike facing +x
}

TEST_F(ChaseCameraTest, HeightFollowsAtThePhysicsStepRateNotTheFrameRate) {
  camera->height = 0;
  camera->heightDamping = 2;
  engine.runFrames(10, kFrame);
  float start = cameraObject->transform().position().y;
  bike->transform().setPosition({0, 10, 0});
  engine.runFrame(kFrame);
  // One frame covers heightDamping x 0.02 = 4 % of the gap, whatever the frame length.
  EXPECT_NEAR(cameraObject->transform().position().y - start, 0.04f * (10 - start), 1e-3f);
}

TEST_F(ChaseCameraTest, HoldsItsHeadingWhileThePlayerTurnsTheViewThenSwingsBack) {
  auto& look = cameraObject->addComponent<MotoPerfectMouseLook>();
  look.autoRotate = true;
  engine.runFrames(120, kFrame);
  bike->transform().setEuler({0, 90, 0});
  // A drag in progress: the look component reports movement, the heading stays.
  input.pointerPress(0, {640, 360});
  for (int i = 0; i < 30; ++i) {
    input.addMouseDelta({0.01f, 0});
    engine.runFrame(kFrame);
    input.beginFrame();
  }
  EXPECT_TRUE(look.movement);
  EXPECT_GT(headingDifference(), 80.0f);
  EXPECT_NEAR(math::signedAngle(standingHeading()), 0, 2.0f);  // still behind where the bike was facing
  // The drag stops: autoRotate rebases and the chase swings in behind again.
  engine.runFrames(240, kFrame);
  EXPECT_FALSE(look.movement);
  EXPECT_LT(headingDifference(), 1.0f);
  EXPECT_NEAR(standingHeading(), 90, 1.0f);
}

TEST_F(ChaseCameraTest, WithoutATargetTheCameraStaysPut) {
  camera->target = nullptr;
  cameraObject->transform().setPosition({3, 4, 5});
  engine.runFrames(30, kFrame);
  EXPECT_EQ(cameraObject->transform().position(), Vec3(3, 4, 5));
}

class MouseLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    look = &engine.createObject("Camera").addComponent<MotoPerfectMouseLook>();
    look->smoothing = {1, 1};  // no smoothing: each step moves by exactly the input
    look->sensitivity = {1, 1};
    engine.runFrame(kFrame);
  }
  Engine engine;
  MotoPerfectMouseLook* look = nullptr;
};

TEST_F(MouseLookTest, PitchIsLimitedToHalfItsRangeAndYawIsNot) {
  for (int i = 0; i < 50; ++i) look->look({10, 10});
  EXPECT_FLOAT_EQ(look->_mouseAbsolute.y, 90);   // (360, 180): pitch within +-90
  EXPECT_FLOAT_EQ(look->_mouseAbsolute.x, 500);  // yaw unlimited
  for (int i = 0; i < 50; ++i) look->look({0, -10});
  EXPECT_FLOAT_EQ(look->_mouseAbsolute.y, -90);
}

TEST_F(MouseLookTest, TurnsPitchAboutTheSideAxisAndYawAboutTheWorldUp) {
  look->look({30, 0});
  Vec3 e = look->transform().toEuler();
  EXPECT_NEAR(e.y, 30, 0.01f);
  EXPECT_NEAR(e.x, 0, 0.01f);
  look->look({0, 20});
  e = look->transform().toEuler();
  EXPECT_NEAR(math::signedAngle(e.x), -20, 0.01f);  // dragging up looks up
  EXPECT_NEAR(e.y, 30, 0.01f);
  EXPECT_NEAR(math::signedAngle(e.z), 0, 0.01f);  // never rolls
}

TEST_F(MouseLookTest, AStoppedDragRebasesOnlyWithAutoRotate) {
  look->look({30, 0});
  look->look({0, 0});
  EXPECT_TRUE(look->movement);  // without autoRotate the offset stays and so does movement
  EXPECT_FLOAT_EQ(look->_mouseAbsolute.x, 30);
  look->autoRotate = true;
  look->look({0, 0});
  EXPECT_FALSE(look->movement);
  EXPECT_EQ(look->_mouseAbsolute, Vec2(0, 0));
  EXPECT_NEAR(look->targetDirection.y, 30, 0.01f);  // the current view is the new base
  look->look({5, 0});
  EXPECT_NEAR(look->transform().toEuler().y, 35, 0.01f);
}

TEST_F(MouseLookTest, SmoothingCoversItsFractionOfTheWayEachFrame) {
  look->smoothing = {4, 4};
  look->sensitivity = {1, 1};
  look->look({1, 0});  // target 4 per frame, a quarter of the way: 1
  EXPECT_FLOAT_EQ(look->_smoothMouse.x, 1);
  look->look({1, 0});  // 1 + (4 - 1) / 4
  EXPECT_FLOAT_EQ(look->_smoothMouse.x, 1.75f);
}

}  // namespace
