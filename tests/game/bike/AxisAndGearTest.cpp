// The rules the riding builds on: how an axis follows its input, which gear
// a speed falls in, and how the suspension measures its swing.
#include <cmath>

#include <gtest/gtest.h>

#include "core/math/Quat.h"
#include "game/bike/AxisFollow.h"
#include "game/bike/GearRule.h"


namespace openride::bike {
namespace {

/// Follows `target` for `seconds` in steps of `dt`.
float followFor(float target, float start, float seconds, float sensitivity, float gravity, float dt = 0.01f) {
  float a = start;
  for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) a = followAxis(target, a, sensitivity, gravity, dt, false);
  return a;
}

TEST(AxisFollow, HeldInputClimbsAtTargetTimesSensitivityAndReleasedFallsAtGravity) {
  const float held = followFor(2, 0, 0.25f, 1, 1);
  EXPECT_NEAR(held, 0.5f, 1e-4f);
  EXPECT_NEAR(followFor(0, held, 0.2f, 1, 1), 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(followFor(0, -0.3f, 1.0f, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(followFor(0, -0.3f, 2.0f, 1, 1), 0.0f) << "a released axis stays at 0";
}

TEST(AxisFollow, Table) {
  struct Case {
    float target, current, sensitivity, gravity, dt;
    bool raw;
    float expected;
  } cases[] = {
      {2, 0, 1, 1, 0.1f, true, 2},        // raw takes the button sum itself, outside [-1, 1]
      {-2, 0.7f, 3, 1, 0.1f, true, -2},
      {1, 0.95f, 1, 1, 0.1f, false, 1},   // held: clamped at the end
      {-2, -0.9f, 5, 1, 0.1f, false, -1},
      {-1, 0.5f, 2, 1, 0.1f, false, 0.3f},  // held the other way: passes through 0 at the held rate
      {0, 0.5f, 1, 10, 0.1f, false, 0},   // released: never overshoots 0
      {0, -0.5f, 1, 2, 0.1f, false, -0.3f},
      {0, 0, 1, 2, 0.1f, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(followAxis(c.target, c.current, c.sensitivity, c.gravity, c.dt, c.raw), c.expected, 1e-5f)
        << "target " << c.target << " from " << c.current << (c.raw ? " raw" : "");
  }
}

TEST(GearRule, FiveGearsSpanFiveMetresPerSecondEach) {
  struct Case {
    float speed;
    int gear;
    float ratio;
  } cases[] = {
      {0, 1, 0}, {2.5f, 1, 0.5f}, {7, 2, 0.4f}, {10, 3, 0}, {19.9f, 4, 0.98f},
      {20, 5, 0}, {22.5f, 5, 0.5f}, {25, 5, 1}, {30, 5, 1}, {80, 5, 1},
  };
  for (const Case& c : cases) {
    const GearReading r = readGear(c.speed, 5);
    EXPECT_EQ(r.gear, c.gear) << "at " << c.speed << " m/s";
    EXPECT_NEAR(r.ratio, c.ratio, 1e-4f) << "at " << c.speed << " m/s";
  }
}

TEST(GearRule, NoGearsReadsAsNeutral) {
  const GearReading r = readGear(10, 0);
  EXPECT_EQ(r.gear, 0);
  EXPECT_EQ(r.ratio, 0);
}

}  // namespace
}  // namespace openride::bike
