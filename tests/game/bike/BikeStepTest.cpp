// The bike controller's physics step and set-up on the real physics: gears
// and the gear-change gap, the centre of mass, the pushes, tyre grip, the air
// probe and stunt mode, wheelie drag, levelling and the rider's name.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/math/MathUtil.h"
#include "core/prefs/Preferences.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

class BikeStep : public ::testing::Test {
 protected:
  void SetUp() override { prefs::Preferences::install(nullptr); }
  BikeWorld w;
};

TEST_F(BikeStep, ABikePlacedTiltedStartsUprightOnItsHeading) {
  w.ground();
  fisicaBIKES& bike = w.spawn("moto", {}, 0, Quat::euler(20, 0, -10) * Quat::identity());
  // Levelling happens when the bike is created; the yaw is kept.
  const Vec3 e = bike.transform().toEuler();
  EXPECT_NEAR(math::signedAngle(e.x), 0, 1e-3f);
  EXPECT_NEAR(math::signedAngle(e.z), 0, 1e-3f);
  fisicaBIKES& turned = w.spawn("moto", {5, 0, 0}, 90, Quat::euler(20, 0, -10));
  EXPECT_NEAR(math::signedAngle(turned.transform().toEuler().x), 0, 1e-3f);
  EXPECT_NEAR(math::signedAngle(turned.transform().toEuler().z), 0, 1e-3f);
  EXPECT_NEAR(math::deltaAngle(turned.transform().toEuler().y, 90), 0, 0.5f);
}

TEST_F(BikeStep, AFreshBikeEngagesNoGearUntilItsFirstChangeHasRun) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  EXPECT_FALSE(bike.changeGear);
  w.frame();  // set-up and the first steps: gear 1 computed, differs from the initial 0
  w.run(0.1f);
  EXPECT_EQ(bike.currGear, 1);
  EXPECT_FALSE(bike.changeGear) << "0.15 s have not passed";
  EXPECT_EQ(bike.engineSettings.currentGear, 0);
  w.run(0.2f);
  EXPECT_TRUE(bike.changeGear);
  EXPECT_EQ(bike.engineSettings.currentGear, 1);
}

TEST_F(BikeStep, CrossingAGearBandDisengagesFor015SecondsWhileThePushGoesOn) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  w.run(0.5f);
  BikeWorld::setThrottle(bike, 1);
  // Ride up to the first band's end: the step that sees the new band starts the change.
  while (bike.currGear < 2) w.step();
  int steps = 0;
  while (bike.engineSettings.currentGear != 0 && steps++ < 3) w.step();
  ASSERT_EQ(bike.engineSettings.currentGear, 0) << "the change disengages within a step of crossing";
  const double changedAt = w.engine.time().now();
  const float speedAtChange = BikeWorld::speedOf(bike);
  double engagedAt = -1;
  while (w.engine.time().now() - changedAt < 0.5) {
    w.step();
    if (engagedAt < 0 && bike.engineSettings.currentGear == 2) engagedAt = w.engine.time().now();
    if (engagedAt < 0) {
      EXPECT_EQ(bike.engineSettings.currentGear, 0);
    }
  }
  ASSERT_GT(engagedAt, 0);
  EXPECT_NEAR(engagedAt - changedAt, 0.15, 0.045);
  EXPECT_GT(BikeWorld::speedOf(bike), speedAtChange) << "the forward push goes on through the change";
}

TEST_F(BikeStep, ThrottleOnAStraightLineMovesTheCentreOfMassForward) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  w.run(0.5f);
  const Vec3 offset = bike.centerOfMassOffset;
  EXPECT_TRUE(approxEqual(bike.rb->centerOfMass(), offset, 1e-4f));
  BikeWorld::setThrottle(bike, 1);
  w.step();
  // From rest the previous gearRatio is near 0: the full 1 m forward.
  EXPECT_NEAR(bike.rb->centerOfMass().z, offset.z + 1.0f - bike.engineSettings.gearRatio * 0.5f, 0.02f);
  EXPECT_GT(bike.rb->centerOfMass().z, offset.z + 0.9f);
  BikeWorld::setSteer(bike, 0.2f);
  w.step();
  EXPECT_TRUE(approxEqual(bike.rb->centerOfMass(), offset, 1e-4f)) << "any steering puts it back";
  BikeWorld::setSteer(bike, 0);
  BikeWorld::setThrottle(bike, 0);
  w.step();
  EXPECT_TRUE(approxEqual(bike.rb->centerOfMass(), offset, 1e-4f)) << "so does letting go";
}

/// Speed change along the bike's forward axis over `frames` frames with the brake held.
float forwardSpeedChange(BikeWorld& w, fisicaBIKES& bike, int frames) {
  auto forwardSpeed = [&] { return bike.transform().toLocalDirection(bike.rb->velocity()).z; };
  const float before = forwardSpeed();
  for (int i = 0; i < frames; ++i) w.step();
  return forwardSpeed() - before;
}

TEST_F(BikeStep, TheBrakeReversesSlowlyAndStopsPushingOnceReversingFast) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  bike.engineSettings.reversingSpeed = 8;  // so both reversing bands lie below it
  w.run(0.5f);
  bike.rb->setDrag(0);
  // What the brake adds to the change of forward speed from the same start,
  // against the same ride with nothing held: the push alone.
  auto brakeEffect = [&](float speed) {
    float change[2];
    for (int held = 0; held < 2; ++held) {
      BikeWorld::setThrottle(bike, 0);
      BikeWorld::roll(bike, speed);
      w.step();
      BikeWorld::roll(bike, speed);
      BikeWorld::setThrottle(bike, held ? -1.0f : 0.0f);
      change[held] = forwardSpeedChange(w, bike, 8);
    }
    return change[1] - change[0];
  };
  const float standing = brakeEffect(0);  // reverse push (0.5) and brake push (2)
  const float reversing = brakeEffect(-6);  // only the reverse push
  EXPECT_TRUE(bike.isReversing);
  const float fast = brakeEffect(-9);  // at or above the reversing speed: nothing
  EXPECT_LT(standing, 0);
  EXPECT_LT(reversing, 0);
  EXPECT_NEAR(standing / reversing, 5.0f, 1.5f) << "2.5 times the curve against 0.5 times";
  EXPECT_NEAR(fast, 0.0f, std::fabs(reversing) * 0.3f);
}

TEST_F(BikeStep, FrictionPairsDampTheWheelsSidewaysSpeedNearTheGround) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  w.run(0.5f);
  struct Case {
    Vec2 pair;
    float kept;
  } cases[] = {{{0.3f, 0.2f}, 1.0f}, {{1, 1}, 0.5f}, {{2, 2}, 0.25f}};
  SceneObject& wheel = *bike.motoGeometry.fPhysicsWheel;
  auto& body = *wheel.component<physics::RigidBody>();
  // The step turns the wheel to the handlebar first, so its frame is the handlebar's.
  Transform& steered = bike.motoGeometry.handles->transform();
  auto controllerStepAlone = [&] {
    // One controller step on its own, so the solver doesn't mix in.
    w.engine.time().beginPhysicsStep();
    bike.onPhysicsStep();
    w.engine.time().endPhysicsStep();
  };
  for (const Case& c : cases) {
    bike.wheelFrictionSettings.fFriction = c.pair;
    body.setVelocity(steered.toWorldDirection({2, 0, 0}));
    controllerStepAlone();
    const Vec3 local = wheel.transform().toLocalDirection(body.velocity());
    EXPECT_NEAR(local.x, 2 * c.kept, 1e-3f) << "pair " << c.pair.x << ", " << c.pair.y;
    EXPECT_FLOAT_EQ(bike.wheelFrictionSettings.fPhysicMaterial->staticFriction, c.pair.x);
    EXPECT_FLOAT_EQ(bike.wheelFrictionSettings.fPhysicMaterial->dynamicFriction, c.pair.y);
  }
  // Off the ground (more than 0.5 m up) nothing is damped.
  bike.wheelFrictionSettings.fFriction = {1, 1};
  wheel.transform().setPosition(wheel.transform().position() + Vec3{0, 1, 0});
  body.setVelocity(steered.toWorldDirection({2, 0, 0}));
  controllerStepAlone();
  EXPECT_NEAR(wheel.transform().toLocalDirection(body.velocity()).x, 2, 1e-3f);
}

TEST_F(BikeStep, HighAboveTheGroundFreestyleEntersStuntModeAndThrottlePitchesUp) {
  w.ground();
  fisicaBIKES& bike = w.spawn("moto", {0, 12, 0});
  ASSERT_TRUE(bike.airTimeSettings.freestyle);
  w.step();  // set-up
  bike.rb->setAngularVelocity({});
  BikeWorld::setThrottle(bike, 1);
  w.step();
  w.step();
  EXPECT_TRUE(bike.isAirborne);
  EXPECT_TRUE(bike.stuntMode);
  auto* box = bike.component<physics::BoxCollider>();
  EXPECT_TRUE(approxEqual(bike.rb->centerOfMass(), box->center, 1e-4f));
  const float pitchRate = bike.transform().toLocalDirection(bike.rb->angularVelocity()).x;
  EXPECT_LT(pitchRate, -0.05f) << "throttle pitches the nose up";
  // Landing ends stunt mode.
  BikeWorld::setThrottle(bike, 0);
  w.run(3);
  EXPECT_FALSE(bike.stuntMode);
  EXPECT_FALSE(bike.isAirborne);
}

TEST_F(BikeStep, AProbeThatHitsNothingKeepsTheAirFlags) {
  // No ground at all: the ray finds nothing.
  fisicaBIKES& bike = w.spawn("moto", {0, 5, 0});
  w.frame();
  EXPECT_FALSE(bike.isAirborne);
  EXPECT_FALSE(bike.stuntMode);
  bike.isAirborne = true;
  bike.stuntMode = true;
  w.frame();
  EXPECT_TRUE(bike.isAirborne);
  EXPECT_TRUE(bike.stuntMode);
}

TEST_F(BikeStep, WheelieInputWithThrottleRaisesAngularDragAndLiftsTheNose) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  w.run(0.5f);
  EXPECT_FLOAT_EQ(bike.rb->angularDamping(), 2);
  bike.wheelieInput = true;
  w.frame();
  EXPECT_FLOAT_EQ(bike.rb->angularDamping(), 2) << "no throttle, no wheelie";
  BikeWorld::setThrottle(bike, 1);
  w.frame();
  EXPECT_FLOAT_EQ(bike.rb->angularDamping(), bike.CONFIG.WheelieDrag);
  EXPECT_FLOAT_EQ(bike.CONFIG.WheelieDrag, 15);
  bike.wheelieInput = false;
  w.frame();
  EXPECT_FLOAT_EQ(bike.rb->angularDamping(), 2);
}

TEST_F(BikeStep, WithoutFreestyleTheRollIsTheLeanEveryStep) {
  w.ground();
  fisicaBIKES& bike = w.spawn();
  bike.airTimeSettings.freestyle = false;
  w.run(0.5f);
  BikeWorld::setThrottle(bike, 1);
  w.run(1.5f);
  BikeWorld::setSteer(bike, 1);
  for (int i = 0; i < 60; ++i) {
    // Knock it sideways: the next step stands it back at its lean.
    bike.rb->setAngularVelocity(bike.transform().forward() * 3.0f);
    w.engine.time().beginPhysicsStep();
    bike.onPhysicsStep();
    w.engine.time().endPhysicsStep();
    EXPECT_NEAR(math::deltaAngle(bike.transform().toEuler().z, bike.turnLeanAmount), 0, 0.05f);
    w.frame();
  }
  EXPECT_LT(bike.turnLeanAmount, -10.0f);
}

TEST_F(BikeStep, ThePlayerNameComesFromThePreferencesCutTo29Bytes) {
  w.ground();
  fisicaBIKES& guest = w.spawn();
  w.frame();
  EXPECT_EQ(guest.playerName.value().str(), "Guest");
  prefs::Preferences::setString("playername", std::string(40, 'n'));
  fisicaBIKES& named = w.spawn("moto", {5, 0, 0});
  w.frame();
  EXPECT_EQ(named.playerName.value().str(), std::string(29, 'n'));
  EXPECT_EQ(fisicaBIKES::Owner.get(), &named) << "the last owned bike set up names the local rider";
  EXPECT_FALSE(named.NamePlate) << "the owner's copy has no name plate";
  w.engine.destroy(named.object());
  w.frame();
  EXPECT_FALSE(fisicaBIKES::Owner) << "a destroyed owner's bike tests absent";
}

}  // namespace
}  // namespace openride::bike::test
