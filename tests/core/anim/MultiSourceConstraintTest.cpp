/*
 * Runs the constraints that blend several sources, one that places an object and one that aims it,
 * on the hips of the RigFixture skeleton. The tests put constraint holders and sources below the
 * rig object, fill in the constraint's data, run frames so that the rig solves, and then read the
 * hips' position and rotation. Expected values are worked out from the hips' rest place at (0, 1,
 * 0), so moving that bone in the fixture changes the numbers here.
 */
#include <gtest/gtest.h>

#include "RigFixture.h"
#include "core/anim/MultiAimConstraint.h"
#include "core/anim/MultiParentConstraint.h"

namespace openride::test {
namespace {

using MultiParentConstraintTest = RigFixture;

TEST_F(MultiParentConstraintTest, HipsFollowTheirWeightedSources) {
  Transform& seat = rigChild("Seat", {0, 1.2f, 0.3f}).transform();
  seat.setRotation(Quat::euler(20, 0, 0));
  Transform& ground = rigChild("Ground", {0, 0.6f, -0.3f}).transform();
  auto& hipIK = rigChild("hipIK").addComponent<anim::MultiParentConstraint>();
  hipIK.data.constrainedObject = hips;
  hipIK.data.sourceObjects = {{&seat, 1}, {&ground, 0}};

  struct Case {
    float seatWeight, groundWeight, constraintWeight;
    Vec3 position;
    Quat rotation;
  };
  const Vec3 rest{0, 1, 0};
  const Case cases[] = {
      {1, 0, 1, {0, 1.2f, 0.3f}, Quat::euler(20, 0, 0)},                 // one source: exactly there
      {0.5f, 0.5f, 1, {0, 0.9f, 0}, Quat::euler(10, 0, 0)},             // halves: between the two
      {2, 2, 1, {0, 0.9f, 0}, Quat::euler(10, 0, 0)},                   // shares above 1 scale down
      {0.5f, 0, 1, {0, 1.1f, 0.15f}, Quat::euler(10, 0, 0)},            // the rest stays with the pose
      {1, 0, 0.5f, Vec3::lerp(rest, {0, 1.2f, 0.3f}, 0.5f), Quat::euler(10, 0, 0)},
      {1, 0, 0, rest, Quat::identity()},                                  // weight 0: the pose as animated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seat " << c.seatWeight << ", ground " << c.groundWeight << ", weight "
                                    << c.constraintWeight);
    hipIK.data.sourceObjects[0].weight = c.seatWeight;
    hipIK.data.sourceObjects[1].weight = c.groundWeight;
    hipIK.weight = c.constraintWeight;
    // The second frame shows that the blend starts from the pose and not from the last result:
    // with 0.5 on the seat alone, building on the first frame would lift the hips from 1.1 to
    // 1.15.
    frame();
    frame();
    EXPECT_TRUE(approxEqual(hips->position(), c.position, 1e-4f)) << hips->position();
    EXPECT_TRUE(approxEqual(hips->rotation(), c.rotation, 0.05f)) << hips->rotation();
  }
}

TEST_F(MultiParentConstraintTest, AKeptOffsetMovesTheObjectWithTheSourceAsIfParented) {
  Transform& handle = rigChild("Handle", {0, 1.5f, 0}).transform();
  auto& grip = rigChild("gripIK").addComponent<anim::MultiParentConstraint>();
  grip.data.constrainedObject = hips;
  grip.data.sourceObjects = {{&handle, 1}};
  grip.data.maintainPositionOffset = true;
  grip.data.maintainRotationOffset = true;
  // This frame runs with the handle still unturned: the hips must stay at 1 m although their only
  // source sits at 1.5 m with full weight.
  frame();
  EXPECT_TRUE(approxEqual(hips->position(), {0, 1, 0}, 1e-4f));

  // Turning the handle a quarter turn about z swings the hips, 0.5 m below it, out to the side.
  handle.setRotation(Quat::euler(0, 0, 90));
  frame();
  // The offset (0, -0.5, 0) turned 90 degrees about z becomes (0.5, 0, 0), which is added to the
  // handle's (0, 1.5, 0).
  EXPECT_TRUE(approxEqual(hips->position(), {0.5f, 1.5f, 0}, 1e-4f)) << hips->position();
  EXPECT_TRUE(approxEqual(hips->rotation(), Quat::euler(0, 0, 90), 0.05f));
}

using MultiAimConstraintTest = RigFixture;

TEST_F(MultiAimConstraintTest, TheAimAxisTurnsToTheSource) {
  struct Case {
    anim::RigAxis axis;
    Vec3 source;
  };
  const Case cases[] = {
      {anim::RigAxis::Z, {0, 1, 5}},     // ahead: no turn needed
      {anim::RigAxis::Z, {5, 1, 0}},     // to the right
      {anim::RigAxis::Z, {-3, 3, -3}},   // up and behind
      {anim::RigAxis::X, {0, 1, 5}},
      {anim::RigAxis::NegativeY, {0, -4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source);
    SceneObject& holder = rigChild("headIK");
    Transform& lookAt = rigChild("HeadTarget", c.source).transform();
    auto& aim = holder.addComponent<anim::MultiAimConstraint>();
    aim.data.constrainedObject = hips;
    aim.data.aimAxis = c.axis;
    aim.data.sourceObjects = {{&lookAt, 1}};
    frame();
    Vec3 axisNow = hips->rotation() * anim::rigAxisVector(c.axis);
    Vec3 wanted = (c.source - hips->position()).normalized();
    // Both vectors have length 1, so the dot product is the cosine of the angle between them;
    // 0.99999 allows about a quarter of a degree.
    EXPECT_GT(Vec3::dot(axisNow, wanted), 0.99999f) << axisNow;
    // The target hangs below the rig object and not below the holder, so it has to be destroyed
    // separately. The frame that follows runs before the next case adds its own pair.
    engine.destroy(holder);
    engine.destroy(lookAt.object());
    frame();
  }
}

TEST_F(MultiAimConstraintTest, WeightSceneUpAndTheTurnLimitShapeTheAim) {
  Transform& lookAt = rigChild("HeadTarget", {4, 1, 0}).transform();  // 90 degrees to the right
  auto& aim = rigChild("headIK").addComponent<anim::MultiAimConstraint>();
  aim.data.constrainedObject = hips;
  aim.data.sourceObjects = {{&lookAt, 1}};
  auto forward = [&] { return hips->rotation() * Vec3::forward(); };
  auto turned = [&] { return Vec3::signedAngle(Vec3::forward(), forward(), Vec3::up()); };

  aim.weight = 0;
  frame();
  EXPECT_NEAR(turned(), 0, 0.01f);
  aim.weight = 0.5f;
  // Two frames again: half of 90 degrees is 45, while a second half step from there would end at
  // 67.5.
  frame();
  frame();
  EXPECT_NEAR(turned(), 45, 0.05f);
  aim.weight = 1;
  aim.data.maxTurn = 30;
  // At full weight the aim would turn the whole 90 degrees, so the 30 measured here comes from
  // maxTurn.
  frame();
  EXPECT_NEAR(turned(), 30, 0.05f);

  // A tilted head keeps its up axis upright with SceneUp while aiming down the road.
  aim.data.maxTurn = 180;
  // The target is now straight ahead of the hips, so aiming alone gives no reason to undo the 40
  // degree roll; only the choice of up axis does.
  lookAt.setPosition({0, 1, 4});
  hips->setLocalRotation(Quat::euler(0, 0, 40));
  aim.data.worldUpType = anim::AimUp::SceneUp;
  frame();
  EXPECT_GT(Vec3::dot(forward(), Vec3::forward()), 0.99999f);
  EXPECT_GT(Vec3::dot(hips->rotation() * Vec3::up(), Vec3::up()), 0.99999f);
}

}  // namespace
}  // namespace openride::test
