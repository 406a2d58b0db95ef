/*
 * Checks the two-bone solver as plain geometry, without an engine or scene. A chain of three joint
 * positions and a goal go in, a new chain comes out, and the tests compare its joints with the
 * target, the old bone lengths and the hint. The start chain isn't changed by a solve, so cases in
 * a loop don't build on one another.
 */
#include "core/anim/TwoBoneSolver.h"

#include <gtest/gtest.h>

#include <vector>

namespace openride::test {
namespace {

// A leg hanging straight down: hip at 1 m, knee at 0.5 m, foot on the ground.
// A slight forward bend at the knee gives the solver its bend plane.
anim::TwoBoneChain leg() {
  anim::TwoBoneChain c;
  c.rootPosition = {0, 1, 0};
  c.midPosition = {0, 0.5f, 0.02f};
  c.tipPosition = {0, 0, 0};
  return c;
}

float upperLength(const anim::TwoBoneChain& c) { return (c.midPosition - c.rootPosition).length(); }
float lowerLength(const anim::TwoBoneChain& c) { return (c.tipPosition - c.midPosition).length(); }

// Sets the target position and leaves the rest of the goal at its defaults; the tests that use it
// unchanged expect the tip to go all the way.
anim::TwoBoneGoal reachFor(const Vec3& target) {
  anim::TwoBoneGoal g;
  g.targetPosition = target;
  return g;
}

TEST(TwoBoneSolver, ReachableTargetsAreReachedWithinAMillimetreAndTheBonesKeepTheirLength) {
  const anim::TwoBoneChain start = leg();
  // Both bones are about 0.5004 m long, so the leg reaches 1.0008 m from the hip; the farthest
  // targets here, 1 m away, are just inside that.
  const std::vector<Vec3> targets = {
      {0, 0.2f, 0.3f},     // foot lifted forward onto a peg
      {0.3f, 0.5f, 0.2f},  // out to the side
      {0, 0.9f, 0.05f},    // folded nearly shut, close to the hip
      {0, 0.9f, -0.3f},    // behind the hip
      {0, 0.001f, 0},      // almost fully stretched
      {0, 0.0f, 0.0f},     // where it already is
  };
  for (const Vec3& target : targets) {
    SCOPED_TRACE(testing::Message() << "target " << target);
    anim::TwoBoneChain out = anim::solveTwoBone(start, reachFor(target));
    EXPECT_LT((out.tipPosition - target).length(), 0.001f);
    // The tip alone could be right with stretched bones, so the lengths are compared with the
    // start as well.
    EXPECT_NEAR(upperLength(out), upperLength(start), 1e-4f);
    EXPECT_NEAR(lowerLength(out), lowerLength(start), 1e-4f);
    EXPECT_EQ(out.rootPosition, start.rootPosition);
  }
}

TEST(TwoBoneSolver, AStraightChainStillBendsToReachACloserTarget) {
  anim::TwoBoneChain straight;
  straight.rootPosition = {0, 1, 0};
  straight.midPosition = {0, 0.5f, 0};
  straight.tipPosition = {0, 0, 0};
  // Root, knee, tip and target all lie on one line, so nothing gives a bend plane. With 0.6 m to
  // cover and bones of 0.5 m the knee must move out by 0.4 m, to whichever side.
  anim::TwoBoneChain out = anim::solveTwoBone(straight, reachFor({0, 0.4f, 0}));
  EXPECT_LT((out.tipPosition - Vec3{0, 0.4f, 0}).length(), 0.001f);
  EXPECT_NEAR(upperLength(out), 0.5f, 1e-4f);
}

TEST(TwoBoneSolver, AnUnreachableTargetStraightensTheChainAndPointsItThere) {
  const anim::TwoBoneChain start = leg();
  const float reach = upperLength(start) + lowerLength(start);
  for (const Vec3& target : {Vec3{0, -2, 0}, Vec3{3, 1, 0}, Vec3{0, 2, 4}}) {
    SCOPED_TRACE(testing::Message() << "target " << target);
    anim::TwoBoneChain out = anim::solveTwoBone(start, reachFor(target));
    Vec3 direction = (target - start.rootPosition).normalized();
    // For the target (3, 1, 0) the direction is (1, 0, 0), which puts the tip at about (1.0008, 1,
    // 0).
    Vec3 expectedTip = start.rootPosition + direction * reach;
    EXPECT_LT((out.tipPosition - expectedTip).length(), 0.001f);
    // The knee lies on the same line: the leg is straight.
    Vec3 knee = out.midPosition - out.rootPosition;
    // Taking away the part of the knee's offset that runs along the direction leaves its sideways
    // distance from the line.
    EXPECT_LT((knee - direction * Vec3::dot(knee, direction)).length(), 0.002f);
  }
}

TEST(TwoBoneSolver, TheKneeBendsTowardsTheHint) {
  const Vec3 target{0, 0.3f, 0};
  // The leg starts bent slightly towards +z, so the second and third hints ask for a bend against
  // it and across it.
  for (const Vec3& hint : {Vec3{0, 0.5f, 2}, Vec3{0, 0.5f, -2}, Vec3{2, 0.5f, 0}}) {
    SCOPED_TRACE(testing::Message() << "hint " << hint);
    anim::TwoBoneGoal g = reachFor(target);
    g.hasHint = true;
    g.hintPosition = hint;
    anim::TwoBoneChain out = anim::solveTwoBone(leg(), g);
    EXPECT_LT((out.tipPosition - target).length(), 0.001f);
    // Hip and target both lie on the vertical axis, so dropping the height leaves just the way the
    // knee points out.
    Vec3 kneeOut = out.midPosition - Vec3{0, out.midPosition.y, 0};
    Vec3 hintOut = hint - Vec3{0, hint.y, 0};
    EXPECT_GT(Vec3::dot(kneeOut.normalized(), hintOut.normalized()), 0.999f);
  }
}

TEST(TwoBoneSolver, PositionWeightMovesTheTipPartWayAndRotationWeightTurnsIt) {
  const anim::TwoBoneChain start = leg();
  const Vec3 target{0, 0.2f, 0.3f};
  const Quat targetRotation = Quat::euler(0, 90, 0);
  struct Case {
    float weight;
    Vec3 expectedTip;
  };
  // At weight 0.5 the tip, starting from the origin, is expected at (0, 0.1, 0.15), with its
  // rotation halfway along the slerp.
  for (const Case& c : {Case{0, start.tipPosition}, Case{0.5f, Vec3::lerp(start.tipPosition, target, 0.5f)},
                        Case{1, target}}) {
    SCOPED_TRACE(testing::Message() << "weight " << c.weight);
    anim::TwoBoneGoal g = reachFor(target);
    g.targetRotation = targetRotation;
    g.positionWeight = c.weight;
    g.rotationWeight = c.weight;
    anim::TwoBoneChain out = anim::solveTwoBone(start, g);
    EXPECT_LT((out.tipPosition - c.expectedTip).length(), 0.001f);
    EXPECT_TRUE(approxEqual(out.tipRotation, Quat::slerp(start.tipRotation, targetRotation, c.weight), 0.05f))
        << out.tipRotation;
  }
}

}  // namespace
}  // namespace openride::test
