/*
 * Checks angle conversions, rotations, curve evaluation and damped motion against hand-computed
 * values with a tolerance that fits each result. The angle tests turn degrees into a Quat and
 * back, and also rotate the basis vectors, so a wrong axis order or sign shows up even where a
 * round trip would hide it. Curve and wrapping tests compare single results, while the damping
 * tests feed each result and its velocity into the next step, so their outcome depends on the
 * whole sequence.
 */
#include <gtest/gtest.h>

#include "core/math/Curve.h"
#include "core/math/MathUtil.h"
#include "core/math/Quat.h"
#include "core/math/SmoothDamp.h"

using namespace openride;

namespace {

TEST(EulerRules, AnglesReadBackInZeroTo360) {
  struct Case { Vec3 in; Vec3 expected; };
  const Case cases[] = {
      {{-10, 0, 0}, {350, 0, 0}},    // a nose-down pitch of 10 reads as 350
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, -30}, {0, 0, 330}},
      {{20, 45, 10}, {20, 45, 10}},
      {{0, 360, 0}, {0, 0, 0}},
      {{80, 190, 5}, {80, 190, 5}},
  };
  for (const Case& c : cases) {
    // Pitch stays within 90 degrees of level in these cases. Past that, a different triple
    // describes the same rotation and the input could not be read back.
    Vec3 e = Quat::euler(c.in).toEuler();
    EXPECT_TRUE(approxEqual(e, c.expected, 0.01f)) << c.in << " read back as " << e;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // The upper end is exclusive, so a full turn of 360 has to read as 0.
      EXPECT_LT(e[i], 360.0f);
    }
  }
}

TEST(EulerRules, RollThenPitchThenYaw) {
  // Roll 90 turns x to y; then pitch 90 turns y to z; then yaw 90 turns z to x.
  Quat q = Quat::euler(90, 90, 90);
  // The order matters: yaw first, then pitch, then roll would take right to back, then up, then
  // left.
  EXPECT_TRUE(approxEqual(q * Vec3::right(), Vec3::right(), 1e-4f)) << q * Vec3::right();
  // The single-axis checks fix the sign of each turn: positive yaw goes right, positive pitch
  // noses down and positive roll lifts the right side.
  EXPECT_TRUE(approxEqual(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right(), 1e-5f));
  EXPECT_TRUE(approxEqual(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down(), 1e-5f));
  EXPECT_TRUE(approxEqual(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up(), 1e-5f));
}

TEST(EulerRules, LevellingKeepsOnlyYaw) {
  Quat tilted = Quat::euler(12, 73, -25);
  Vec3 e = tilted.toEuler();
  // Zeroing pitch and roll in the angles leaves a pure turn about the vertical, so up stays up.
  Quat level = Quat::euler(0, e.y, 0);
  EXPECT_TRUE(approxEqual(level.toEuler(), {0, 73, 0}, 0.01f));
  EXPECT_TRUE(approxEqual(level * Vec3::up(), Vec3::up(), 1e-5f));
}

TEST(EulerRules, SignedAngles) {
  EXPECT_FLOAT_EQ(math::signedAngle(350), -10);
  EXPECT_FLOAT_EQ(math::signedAngle(10), 10);
  EXPECT_FLOAT_EQ(math::signedAngle(180), 180);
  // -190 + 360 = 170.
  EXPECT_FLOAT_EQ(math::signedAngle(-190), 170);
  // The difference is second minus first, wrapped: 10 - 350 = -340, and adding 360 gives 20.
  EXPECT_FLOAT_EQ(math::deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(math::deltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(math::deltaAngle(0, 180), 180);  // (-180, 180]
  EXPECT_FLOAT_EQ(math::kRad2Deg, 57.29578f);
  EXPECT_FLOAT_EQ(math::kDeg2Rad, 0.017453292f);
}

TEST(QuatOps, BlendsClampTheirFactor) {
  Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
  EXPECT_TRUE(approxEqual(Quat::lerp(a, b, 2.0f), b));
  EXPECT_TRUE(approxEqual(Quat::lerp(a, b, -1.0f), a));
  // Halfway is where a straight blend and an arc blend of two rotations agree. At a quarter they
  // differ, so slerp is checked there: 90 * 0.25 = 22.5.
  EXPECT_NEAR(Quat::lerp(a, b, 0.5f).toEuler().y, 45, 0.01f);
  EXPECT_NEAR(Quat::slerp(a, b, 0.25f).toEuler().y, 22.5f, 0.01f);
  // The unclamped form goes past its end.
  EXPECT_NEAR(Quat::slerpUnclamped(a, b, 1.5f).toEuler().y, 135, 0.05f);
}

TEST(QuatOps, AngleAxisInverseAndLookRotation) {
  Quat q = Quat::angleAxis(30, {0, 1, 0});
  EXPECT_TRUE(approxEqual(q * q.inverse(), Quat::identity()));
  EXPECT_NEAR(Quat::angle(Quat::identity(), q), 30, 0.01f);
  // The direction need not have unit length; equal x and z give a yaw of 45.
  Quat look = Quat::lookRotation({1, 0, 1});
  EXPECT_NEAR(look.toEuler().y, 45, 0.01f);
  EXPECT_TRUE(approxEqual(Quat::fromToRotation(Vec3::forward(), Vec3::up()) * Vec3::forward(), Vec3::up(), 1e-5f));
  float deg;
  Vec3 axis;
  q.toAngleAxis(deg, axis);
  EXPECT_NEAR(deg, 30, 0.01f);
  EXPECT_TRUE(approxEqual(axis, Vec3::up(), 1e-4f));
}

TEST(CurveEval, HermiteSegmentsAndClamping) {
  Curve line = Curve::linear(0, 0, 2, 10);
  EXPECT_FLOAT_EQ(line.evaluate(1), 5);
  EXPECT_FLOAT_EQ(line.evaluate(-3), 0);   // clamped before the first key
  EXPECT_FLOAT_EQ(line.evaluate(9), 10);   // and after the last
  // Flat tangents ease in and out: the middle of a 0..1 step is exactly half.
  Curve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
  // With flat tangents the segment is 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(ease.evaluate(0.25f), 0.15625f, 1e-6f);
  Curve empty;
  EXPECT_FLOAT_EQ(empty.evaluate(3), 0);
  // If the keys stayed in the given order, time 0 would clamp to the key at time 1 and give 4.
  Curve unsorted({{1, 4, 0, 0}, {0, 2, 0, 0}});
  EXPECT_FLOAT_EQ(unsorted.evaluate(0), 2);
}

TEST(SmoothDampTest, ApproachesWithoutOvershoot) {
  // v carries the velocity from one call to the next, so it must live outside the loop and start
  // at zero for a fresh motion.
  float v = 0, x = 0;
  for (int i = 0; i < 600; ++i) {
    x = math::smoothDamp(x, 10, v, 0.3f, 1.0f / 60);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10, 1e-3f);
  // After one smooth time the critically damped path covers most of the way.
  v = 0;
  x = 0;
  // 18 steps of 1/60 s make 0.3 s, one smooth time.
  for (int i = 0; i < 18; ++i) x = math::smoothDamp(x, 10, v, 0.3f, 1.0f / 60);
  EXPECT_GT(x, 5.0f);
  EXPECT_LT(x, 9.5f);
  // Zero delta leaves the value.
  EXPECT_FLOAT_EQ(math::smoothDamp(3, 10, v, 0.3f, 0), 3);
}

TEST(SmoothDampTest, AngleFormTakesTheShortWay) {
  float v = 0, a = 350;
  for (int i = 0; i < 600; ++i) a = math::smoothDampAngle(a, 10, v, 0.2f, 1.0f / 60);
  // The result is not wrapped while it moves: it climbs from 350 towards 370, which wraps to 10.
  EXPECT_NEAR(math::wrapAngle(a), 10, 1e-2f);
  EXPECT_GT(a, 350);  // went up through 360, not down through 180
}

}  // namespace
