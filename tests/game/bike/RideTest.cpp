// End-to-end rides of the real templates on the real physics: the figures a
// bike must meet to ride like one.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/MathUtil.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

constexpr float kKmh = 1 / 3.6f;

/// The bike's roll read as a signed angle: how far it leans from upright.
float rollOf(const fisicaBIKES& bike) { return math::signedAngle(bike.transform().toEuler().z); }
float pitchOf(const fisicaBIKES& bike) { return math::signedAngle(bike.transform().toEuler().x); }

/// Throttle held until the bike reaches `speed` (m/s) or `limit` seconds pass; returns the time taken.
float accelerateTo(BikeWorld& w, fisicaBIKES& bike, float speed, float limit) {
  BikeWorld::setThrottle(bike, 1);
  float t = 0;
  while (t < limit && BikeWorld::speedOf(bike) < speed) {
    w.frame();
    t += BikeWorld::kFrame;
  }
  return t;
}

/// Worst lean from the lean the bike was given, over a ride. The step imposes
/// the lean; what the solver does inside one step may tip it a few degrees,
/// never over.
struct UprightWatch {
  float worst = 0;
  void sample(const fisicaBIKES& bike) { worst = std::max(worst, std::fabs(rollOf(bike) - bike.turnLeanAmount)); }
};

TEST(Ride, MotorbikeReaches50KmhWithin4SecondsAndTopsOutBetween100And150) {
  BikeWorld w;
  w.ground();
  fisicaBIKES& bike = w.spawn("moto");
  w.run(0.5f);
  EXPECT_LT(BikeWorld::speedOf(bike), 0.3f) << "standing bike creeps";

  const float t50 = accelerateTo(w, bike, 50 * kKmh, 6);
  EXPECT_LE(t50, 4.0f) << "speed after the wait: " << BikeWorld::speedOf(bike) / kKmh << " km/h";

  std::vector<int> gearsSeen;
  UprightWatch upright;
  for (int i = 0; i < 60 * 30; ++i) {
    w.frame();
    upright.sample(bike);
    const int g = bike.engineSettings.currentGear;
    if (g != 0 && (gearsSeen.empty() || gearsSeen.back() != g)) gearsSeen.push_back(g);
  }
  const float top = BikeWorld::speedOf(bike) / kKmh;
  EXPECT_GE(top, 100.0f);
  EXPECT_LE(top, 150.0f);
  // Every gear is engaged in turn, up to the last.
  ASSERT_FALSE(gearsSeen.empty());
  EXPECT_EQ(gearsSeen.back(), bike.engineSettings.numOfGears);
  for (std::size_t i = 1; i < gearsSeen.size(); ++i) EXPECT_EQ(gearsSeen[i], gearsSeen[i - 1] + 1);
  EXPECT_LT(upright.worst, 6.0f);
  EXPECT_LT(std::fabs(pitchOf(bike)), 10.0f) << "the bike should ride on both wheels at top speed";
}

TEST(Ride, MotorbikeBrakesFrom20MetresPerSecondWithin40Metres) {
  BikeWorld w;
  w.ground();
  fisicaBIKES& bike = w.spawn("moto");
  w.run(0.3f);
  accelerateTo(w, bike, 20, 10);
  ASSERT_GE(BikeWorld::speedOf(bike), 20.0f);
  const Vec3 start = bike.transform().position();
  BikeWorld::setThrottle(bike, -1);
  float t = 0;
  // Stopped: the body's forward speed has gone (the brake then starts reversing).
  while (t < 10 && bike.transform().toLocalDirection(bike.rb->velocity()).z > 0.2f) {
    w.frame();
    t += BikeWorld::kFrame;
  }
  const float distance = Vec3::distance(start, bike.transform().position());
  EXPECT_LT(t, 10.0f);
  EXPECT_LE(distance, 40.0f);
}

TEST(Ride, MotorbikeSteeringAt10MetresPerSecondTurnsATightCircleUpright) {
  BikeWorld w;
  w.ground();
  fisicaBIKES& bike = w.spawn("moto");
  w.run(0.3f);
  accelerateTo(w, bike, 10, 10);
  // Hold about 10 m/s with the throttle while turning.
  UprightWatch upright;
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  float yawTurned = 0;
  float lastYaw = bike.transform().toEuler().y;
  for (int i = 0; i < 60 * 20; ++i) {
    BikeWorld::setThrottle(bike, BikeWorld::speedOf(bike) < 10 ? 1.0f : 0.0f);
    w.steerFrame(bike, 1);
    upright.sample(bike);
    const float yaw = bike.transform().toEuler().y;
    yawTurned += math::deltaAngle(lastYaw, yaw);
    lastYaw = yaw;
    if (i > 60 * 5) {  // once the turn has settled
      const Vec3 p = bike.transform().position();
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
  }
  EXPECT_GT(yawTurned, 360.0f) << "steering right should turn the bike to the right, round and round";
  const float radius = std::max(maxX - minX, maxZ - minZ) / 2;
  EXPECT_LE(radius, 15.0f);
  EXPECT_GT(radius, 1.0f);
  EXPECT_LT(upright.worst, 6.0f);
  EXPECT_NEAR(BikeWorld::speedOf(bike), 10.0f, 2.5f);
  EXPECT_LT(std::fabs(rollOf(bike)), 40.0f);
  EXPECT_LT(rollOf(bike), -5.0f) << "a right turn leans the bike to the right";
}

// A turn must not leave the bike turning: once the steering is let go, the
// heading settles and the bike rides straight on. The buttons bring the axis
// back to exactly 0; the joystick's blend leaves a residue of a few
// thousandths, which must not matter either.
TEST(Ride, MotorbikeRidesStraightAgainAfterATurn) {
  for (float residue : {0.0f, 0.002f}) for (bool boxGround : {false, true}) {
    BikeWorld w;
    // The track's ground is one big box; the test world's is a mesh. 16 s of
    // riding at up to 27 m/s: the box reaches well past where the turns go.
    if (boxGround) w.box("Ground", {0, -0.5f, 0}, {2000, 1, 2000});
    else w.ground();
    fisicaBIKES& bike = w.spawn("moto");
    w.run(0.3f);
    accelerateTo(w, bike, 14, 10);
    for (float target : {1.0f, -1.0f}) {
      auto hold = [&](float steer, float seconds, float* yawTurned) {
        float lastYaw = bike.transform().toEuler().y;
        for (int i = 0; i < static_cast<int>(60 * seconds); ++i) {
          BikeWorld::setThrottle(bike, 1.0f);
          w.steerFrame(bike, steer);
          if (steer == 0 && residue != 0) BikeWorld::setSteer(bike, target > 0 ? residue : -residue);
          const float yaw = bike.transform().toEuler().y;
          if (yawTurned) *yawTurned += math::deltaAngle(lastYaw, yaw);
          lastYaw = yaw;
        }
      };
      hold(target, 3, nullptr);
      hold(0, 2, nullptr);  // let go: the axis returns to the middle
      float yawTurned = 0;
      hold(0, 3, &yawTurned);
      EXPECT_LT(std::fabs(yawTurned), 10.0f)
          << "after steering " << target << " (residue " << residue << (boxGround ? ", box ground" : "")
          << ") the bike kept turning";
    }
  }
}

// The joystick lets go slowly: it blends the axes back towards the middle a
// little every frame and never quite reaches 0, so the weight stays back. A
// fast turn must still end when the stick is released. When the tyres' side
// grip was Bullet's, a driven rear tyre gripped sideways at a fraction of its
// load, and at 24 m/s the bike drifted on in a circle at 20-25 degrees per
// second (about 60 degrees over the 3 s measured) with no input at all.
TEST(Ride, MotorbikeRidesStraightAfterAFastTurnOnTheJoystick) {
  BikeWorld w;
  w.box("Ground", {0, -0.5f, 0}, {2000, 1, 2000});
  fisicaBIKES& bike = w.spawn("moto");
  w.run(0.3f);
  accelerateTo(w, bike, 24, 15);
  auto stickFrame = [&](float stick) {
    BikeWorld::setThrottle(bike, 1);
    const float blend = BikeWorld::kFrame * 2.5f;  // the controls' blend: 1/24 of the way per 60 Hz frame
    BikeWorld::setSteer(bike, bike.customSteerAxis + (stick - bike.customSteerAxis) * blend);
    w.frame();
  };
  for (int i = 0; i < 60 * 3; ++i) stickFrame(-1);
  for (int i = 0; i < 60 * 3; ++i) stickFrame(0);
  float yawTurned = 0, lastYaw = bike.transform().toEuler().y;
  for (int i = 0; i < 60 * 3; ++i) {
    stickFrame(0);
    const float yaw = bike.transform().toEuler().y;
    yawTurned += math::deltaAngle(lastYaw, yaw);
    lastYaw = yaw;
  }
  EXPECT_LT(std::fabs(yawTurned), 10.0f) << "the bike kept turning after the stick was let go";
}

TEST(Ride, MotorbikeWheelieAt8MetresPerSecondLiftsTheFrontWithin1Second) {
  BikeWorld w;
  w.ground();
  fisicaBIKES& bike = w.spawn("moto");
  w.run(0.3f);
  accelerateTo(w, bike, 8, 10);
  ASSERT_FALSE(bike.isOnWheelie);
  bike.wheelieInput = true;
  float t = 0;
  while (t < 1.0f && !bike.isOnWheelie) {
    w.frame();
    t += BikeWorld::kFrame;
  }
  EXPECT_TRUE(bike.isOnWheelie) << "pitch " << pitchOf(bike);
  EXPECT_LT(pitchOf(bike), -5.0f) << "nose up";
  // Letting go brings the front back down.
  bike.wheelieInput = false;
  BikeWorld::setThrottle(bike, 0);
  w.run(2.0f);
  EXPECT_FALSE(bike.isOnWheelie);
  EXPECT_LT(std::fabs(pitchOf(bike)), 5.0f);
}

TEST(Ride, SuspensionMovesOverABump) {
  BikeWorld w;
  w.ground();
  // A 12 cm kerb with ramps either side, 15 m ahead.
  w.box("Bump", {0, -0.2f, 15}, {4, 0.64f, 1.2f}, Quat::euler(0, 0, 0));
  w.box("RampUp", {0, -0.05f, 14.0f}, {4, 0.2f, 1.0f}, Quat::euler(-8, 0, 0));
  fisicaBIKES& bike = w.spawn("moto");
  auto* suspension = bike.component<SuspensaodaBIKES>();
  ASSERT_NE(suspension, nullptr);
  w.run(1.0f);
  float restFront = 0, restRear = 0;
  for (int i = 0; i < 10; ++i) {
    suspension->tick();
    restFront += suspension->fSuspensionElevation.value() / 10;
    restRear += suspension->rSuspensionAngle.value() / 10;
    w.frame();
  }
  accelerateTo(w, bike, 6, 5);
  BikeWorld::setThrottle(bike, 0);
  float maxFront = 0, minFront = 1, maxRear = 0;
  UprightWatch upright;
  for (int i = 0; i < 60 * 4; ++i) {
    w.frame();
    suspension->tick();
    upright.sample(bike);
    maxFront = std::max(maxFront, suspension->fSuspensionElevation.value());
    minFront = std::min(minFront, suspension->fSuspensionElevation.value());
    maxRear = std::max(maxRear, suspension->rSuspensionAngle.value() - restRear);
  }
  EXPECT_GT(bike.transform().position().z, 17.0f) << "the bike should have ridden over the bump";
  EXPECT_GT(maxFront - minFront, 0.005f) << "front travel over the bump (m), resting at " << restFront;
  EXPECT_GT(maxRear, 2.0f) << "swingarm travel over the bump (degrees)";
  EXPECT_LT(upright.worst, 6.0f);
}

TEST(Ride, BicycleRidesLikeOne) {
  BikeWorld w;
  w.ground();
  fisicaBIKES& bike = w.spawn("bicycle");
  w.run(0.3f);
  accelerateTo(w, bike, 30, 20);
  const float top = BikeWorld::speedOf(bike) / kKmh;
  EXPECT_GT(top, 25.0f);
  EXPECT_LT(top, 50.0f);
  EXPECT_GT(bike.engineSettings.currentGear, 1);
  BikeWorld::setThrottle(bike, 0);
  UprightWatch upright;
  for (int i = 0; i < 60 * 3; ++i) {
    w.steerFrame(bike, -1);
    upright.sample(bike);
  }
  EXPECT_LT(upright.worst, 6.0f);
  EXPECT_GT(rollOf(bike), 3.0f) << "a left turn leans the bicycle to the left";
}

}  // namespace
}  // namespace openride::bike::test
