// A wall between the bike and the chase camera puts the camera 2 m in front
// of the wall, on the line from the look point; on the real physics.
#include <gtest/gtest.h>

#include "game/cameras/MotoCamera.h"
#include "tests/support/PhysicsFixture.h"

using namespace openride;
using namespace openride::cameras;

namespace {

constexpr float kFrame = 1.0f / 60;

class ObstructionTest : public openride::testing::PhysicsFixture {
 protected:
  void SetUp() override {
    bike = &engine.createObject("Bike");
    camera = &engine.createObject("Camera").addComponent<MotoCamera>();
    camera->target = &bike->transform();
    camera->distance = 10;
    camera->height = 0;
    camera->lookAtHeight = 1;
  }
  void wallAt(float z) {
    SceneObject& wall = engine.createObject("Wall");
    wall.transform().setPosition({0, 0, z});
    wall.addComponent<physics::BoxCollider>().size = {20, 20, 1};
  }

  SceneObject* bike = nullptr;
  MotoCamera* camera = nullptr;
};

TEST_F(ObstructionTest, AWallBehindTheBikePullsTheCameraTwoMetresInFrontOfIt) {
  wallAt(-6);  // its near face at z = -5.5
  engine.runFrames(180, kFrame);
  Vec3 look{0, 1, 0};
  Vec3 p = camera->transform().position();
  // On the line from the look point to where the camera wanted to be...
  Vec3 wanted = camera->wantedPosition;
  Vec3 along = (wanted - look).normalized();
  EXPECT_GT(Vec3::dot((p - look).normalized(), along), 0.9999f);
  // ...2 m short of the hit on the wall's face.
  float hitDistance = 5.5f / std::fabs(along.z);
  EXPECT_NEAR((p - look).length(), hitDistance - 2, 0.02f);
}

TEST_F(ObstructionTest, AWallFartherThanTheCameraLeavesItAlone) {
  wallAt(-12);  // face at 11.5 m, past the 0.99 x distance the ray looks
  engine.runFrames(180, kFrame);
  EXPECT_NEAR(camera->transform().position().z, -10, 0.02f);
  EXPECT_EQ(camera->transform().position(), camera->wantedPosition);
}

}  // namespace
