/*
 * Checks the two-bone constraint inside a running engine, on the thigh, knee and foot of
 * RigFixture. The fixture's constructor wires one constraint to a target within reach; the tests
 * then change the target, weights or settings, run frames and measure where the foot ends up. The
 * foot's place before the first frame is kept as the pose that zero weight, a kept offset or
 * switching off must give back.
 */
#include "core/anim/TwoBoneIKConstraint.h"

#include <gtest/gtest.h>

#include <vector>

#include "RigFixture.h"
#include "core/log/Log.h"

namespace openride::test {
namespace {

class TwoBoneIKConstraintTest : public RigFixture {
 protected:
  TwoBoneIKConstraintTest() {
    SceneObject& holder = rigChild("leftFootIK");
    target = &rigChild("LeftFootTarget", {0.1f, 0.4f, 0.35f}).transform();
    target->setParent(&holder.transform());
    ik = &holder.addComponent<anim::TwoBoneIKConstraint>();
    ik->data.root = thigh;
    ik->data.mid = knee;
    ik->data.tip = foot;
    ik->data.target = target;
    // With no rotation weight, the tests here depend on the target's position alone.
    ik->data.targetRotationWeight = 0;
    // Read before a frame has run, so this is the unsolved pose, (0.1, 0, 0).
    startFoot = foot->position();
  }

  anim::TwoBoneIKConstraint* ik = nullptr;
  Transform* target = nullptr;
  Vec3 startFoot;
};

TEST_F(TwoBoneIKConstraintTest, FootReachesAReachableTargetWithinAMillimetre) {
  frame();
  EXPECT_LT((foot->position() - target->position()).length(), 0.001f) << foot->position();
}

TEST_F(TwoBoneIKConstraintTest, FootPointsAtATargetOutOfReach) {
  // The target is 3 m ahead of the thigh and the leg only about 1 m long, so the direction is
  // compared and not the distance.
  target->setPosition({0.1f, 1, 3});
  frame();
  Vec3 toTarget = (target->position() - thigh->position()).normalized();
  Vec3 toFoot = (foot->position() - thigh->position()).normalized();
  EXPECT_GT(Vec3::dot(toTarget, toFoot), 0.99999f);
}

TEST_F(TwoBoneIKConstraintTest, WeightZeroLeavesThePoseAndHalfGoesHalfWay) {
  struct Case {
    float constraintWeight;
    float rigWeight;
    float share;  // of the way from the foot's pose to the target
  };
  const std::vector<Case> cases = {{0, 1, 0}, {0.5f, 1, 0.5f}, {1, 0.5f, 0.5f}, {1, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "constraint " << c.constraintWeight << ", rig " << c.rigWeight);
    ik->weight = c.constraintWeight;
    rig->weight = c.rigWeight;
    // The two weights multiply: 0.5 on either one with 1 on the other gives half the way, (0.1,
    // 0.2, 0.175).
    Vec3 expected = Vec3::lerp(startFoot, target->position(), c.share);
    // Several frames: the pose must not creep on towards the target.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_LT((foot->position() - expected).length(), 0.001f) << foot->position();
  }
}

TEST_F(TwoBoneIKConstraintTest, SwitchingTheConstraintOffGivesTheLegBackItsPose) {
  const Quat thighBefore = thigh->localRotation();
  frame();
  // Proves that the constraint had turned the thigh; otherwise the checks after switching it off
  // would pass without anything being restored.
  ASSERT_FALSE(approxEqual(thigh->localRotation(), thighBefore));
  ik->setEnabled(false);
  frame();
  EXPECT_TRUE(approxEqual(thigh->localRotation(), thighBefore));
  EXPECT_LT((foot->position() - startFoot).length(), 1e-4f);
}

TEST_F(TwoBoneIKConstraintTest, TheLegFollowsATargetThatGameCodeMovesEveryFrame) {
  for (int i = 0; i < 10; ++i) {
    Vec3 goal{0.1f, 0.3f + 0.02f * i, 0.2f + 0.01f * i};
    target->setPosition(goal);
    // One frame per goal, so the foot may not lag behind the target.
    frame();
    EXPECT_LT((foot->position() - goal).length(), 0.001f) << "frame " << i;
  }
}

TEST_F(TwoBoneIKConstraintTest, AKeptOffsetHoldsTheFootWhereItWasRelativeToTheTarget) {
  ik->data.maintainTargetPositionOffset = true;
  frame();
  EXPECT_LT((foot->position() - startFoot).length(), 0.001f);
  target->setPosition(target->position() + Vec3{0, 0.1f, 0});
  frame();
  EXPECT_LT((foot->position() - (startFoot + Vec3{0, 0.1f, 0})).length(), 0.001f);
}

TEST_F(TwoBoneIKConstraintTest, ABrokenChainIsReportedOnceAndLeftAlone) {
  log::Capture capture;
  // The hips are the thigh's parent, so the chain runs the wrong way. Two frames with one message
  // show that the report isn't repeated.
  ik->data.mid = hips;  // not below the thigh
  const Quat before = thigh->localRotation();
  frame();
  frame();
  EXPECT_EQ(capture.count("must be below"), 1u);
  EXPECT_EQ(thigh->localRotation(), before);
}

// What onLateUpdate sees: the rig has solved by then.
struct FootWatcher : Component {
  // Must be set before the first frame, since onLateUpdate uses it without a check.
  Transform* foot = nullptr;
  Vec3 seen;
  void onLateUpdate() override { seen = foot->position(); }
};

TEST_F(TwoBoneIKConstraintTest, TheRigHasSolvedBeforeLateUpdate) {
  auto& watcher = rider->addComponent<FootWatcher>();
  watcher.foot = foot;
  frame();
  // Had the rig solved after onLateUpdate, the watcher would have seen the foot in its unsolved
  // pose.
  EXPECT_LT((watcher.seen - target->position()).length(), 0.001f);
}

}  // namespace
}  // namespace openride::test
