// The physics step's pushes and turns against their exact figures: wheelie
// lift, wheelie steering and brake, the brake and reverse pushes, the
// handlebar on and off a wheelie, and ground conformity. The bike floats
// without gravity with its wheels and swingarm held and let loose from it,
// so what one step does to the body is the step's own push and nothing else.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/math/MathUtil.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/prefs/Preferences.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

constexpr float kStep = 0.02f;

class StepFigures : public ::testing::Test {
 protected:
  void SetUp() override { prefs::Preferences::install(nullptr); }

  /// A bike set up in empty space: its body alone is free, with no drag and no gravity.
  fisicaBIKES& floatingBike() {
    fisicaBIKES& bike = w.spawn("moto", {0, 5, 0});
    w.frame();  // set-up
    for (auto* joint : bike.componentsInSubtree<physics::ConfigurableJoint>()) joint->setEnabled(false);
    for (auto* body : bike.componentsInSubtree<physics::RigidBody>())
      if (body != bike.rb.get()) body->setKinematic(true);
    bike.rb->setAffectedByGravity(false);
    bike.rb->setDrag(0);
    bike.CONFIG = CONFIG{};  // the defaults, not the template's tuning
    stop(bike);
    return bike;
  }

  /// Upright, level and at rest, as every case starts.
  static void stop(fisicaBIKES& bike) {
    bike.transform().setRotation(Quat::identity());
    bike.rb->setVelocity({});
    bike.rb->setAngularVelocity({});
  }

  /// The body's turn rate in its own frame after one step from rest (rad/s).
  Vec3 turnAfterOneStep(fisicaBIKES& bike) {
    stop(bike);
    w.step();
    return bike.transform().toLocalDirection(bike.rb->angularVelocity());
  }

  BikeWorld w;
};

TEST_F(StepFigures, WheelieLiftSteeringAndBrakeTurnTheBodyByTheirFigures) {
  fisicaBIKES& bike = floatingBike();
  struct Case {
    const char* what;
    bool wheelieInput, onWheelie;
    float steer, drive;
    Vec3 torque;  // local, in acceleration mode: the turn rate one step adds is torque × 0.02 s
    float angularDrag;
  };
  const Case cases[] = {
      // w = 1 × WheelieMultiplier 5, lifted by w × -5 about x.
      {"lift at full throttle", true, false, 0, 1, {-25, 0, 0}, 15},
      {"lift at half throttle", true, false, 0, 0.5f, {-12.5f, 0, 0}, 15},
      {"no lift without throttle", true, false, 0, 0, {}, 2},
      {"no lift while braking", true, false, 0, -1, {}, 2},
      // wheelieAngularMultiplier 90 per unit of steering, about y.
      {"steering on a wheelie", false, true, 0.5f, 0, {0, 45, 0}, 2},
      // drive × -5 × WheelieBrakeForce 5 about x: nose down.
      {"braking on a wheelie", false, true, 0, -0.6f, {15, 0, 0}, 2},
      {"steering and braking on a wheelie", false, true, -1, -1, {25, -90, 0}, 2},
      {"steering off a wheelie turns nothing", false, false, 1, 0, {}, 2},
  };
  for (const Case& c : cases) {
    bike.wheelieInput = c.wheelieInput;
    BikeWorld::setThrottle(bike, c.drive);
    bike.customSteerAxis = c.steer;
    bike.isOnWheelie = c.onWheelie;  // the frame update's verdict, read by the step
    const Vec3 turn = turnAfterOneStep(bike);
    // Within 1%: turning about two axes at once, the body's uneven inertia couples them a little.
    const Vec3 expected = c.torque * kStep;
    EXPECT_TRUE(approxEqual(turn, expected, std::max(1e-3f, expected.length() * 0.01f)))
        << c.what << ": turned (" << turn.x << ", " << turn.y << ", " << turn.z << ") rad/s";
    EXPECT_FLOAT_EQ(bike.rb->angularDamping(), c.angularDrag) << c.what;
  }
}

TEST_F(StepFigures, BrakeAndReversePushesAreTheirShareOfTheCurve) {
  fisicaBIKES& bike = floatingBike();
  bike.engineSettings.reversingSpeed = 8;
  const float drive = -0.5f;
  const float curve = bike.engineSettings.accelerationCurve.evaluate(drive);
  ASSERT_GT(curve, 0);
  struct Case {
    const char* what;
    float forwardSpeed;  // m/s along the bike's heading; negative rolls it backwards
    float share;         // of the curve's value, pushing backwards
  };
  const Case cases[] = {
      {"standing: reverse 0.5 and brake 2", 0, 2.5f},
      {"rolling back slowly: both still", -3, 2.5f},
      {"rolling forward below the reversing speed: both", 6, 2.5f},
      {"rolling forward fast: the brake alone", 12, 2},
      {"reversing faster than 5 m/s: the reverse push alone", -6, 0.5f},
      {"reversing at the reversing speed or more: nothing", -9, 0},
  };
  for (const Case& c : cases) {
    BikeWorld::setThrottle(bike, drive);
    stop(bike);
    bike.rb->setVelocity(bike.transform().forward() * c.forwardSpeed);
    w.step();
    const float change = bike.transform().toLocalDirection(bike.rb->velocity()).z - c.forwardSpeed;
    EXPECT_NEAR(change, -curve * c.share / bike.rb->mass() * kStep, 1e-3f) << c.what;
  }
}

TEST_F(StepFigures, TheHandlebarTurnsTheOtherWayOnAWheelieAndNotAtAllWhenHeldByATrick) {
  fisicaBIKES& bike = floatingBike();
  Transform& handles = bike.motoGeometry.handles->transform();
  const float full = bike.steerAngle.evaluate(0);  // standing still
  const Quat held = Quat::angleAxis(7, Vec3::up());
  struct Case {
    const char* what;
    bool onWheelie, disableHandles;
    float steer;
    float expectedDegrees;  // about RotationAxis; NaN: left as the trick set it
  };
  const Case cases[] = {
      {"riding", false, false, 0.5f, 0.5f * full},
      {"on a wheelie", true, false, 0.5f, -0.5f * full},
      {"on a wheelie, left", true, false, -1, full},
      {"held by a trick", false, true, 0.5f, NAN},
      {"held by a trick on a wheelie", true, true, -1, NAN},
  };
  for (const Case& c : cases) {
    handles.setLocalRotation(held);
    bike.disableHandles = c.disableHandles;
    bike.customSteerAxis = c.steer;
    bike.isOnWheelie = c.onWheelie;
    stop(bike);
    w.step();
    const Quat expected = std::isnan(c.expectedDegrees) ? held : Quat::angleAxis(c.expectedDegrees, bike.RotationAxis);
    EXPECT_LT(Quat::angle(handles.localRotation(), expected), 0.01f) << c.what;
  }
}

TEST_F(StepFigures, GroundConformityAddsTheRollTheBodyHadToTheLean) {
  fisicaBIKES& bike = floatingBike();
  bike.airTimeSettings.freestyle = false;  // the roll is set outright every step
  struct Case {
    bool conformity;
    float leanAxis;
    float startRoll;  // degrees, before the step
  };
  const Case cases[] = {{false, 0, 12}, {true, 0, 12}, {true, 0.5f, 12}, {false, 0.5f, 12}, {true, -0.5f, -8}};
  for (const Case& c : cases) {
    bike.groundConformity = c.conformity;
    bike.groundZ = 0;
    BikeWorld::setThrottle(bike, 0);
    bike.customLeanAxis = c.leanAxis;
    stop(bike);
    bike.transform().setRotation(Quat::euler(0, 30, c.startRoll));
    bike.rb->setVelocity(bike.transform().forward() * 12);  // full lean from 10 m/s up
    w.step();
    const float lean = -bike.leanCurve.evaluate(c.leanAxis);
    const float expected = lean + (c.conformity ? c.startRoll : 0);
    EXPECT_NEAR(math::deltaAngle(bike.transform().toEuler().z, expected), 0, 0.05f)
        << "conformity " << c.conformity << ", lean axis " << c.leanAxis;
    EXPECT_NEAR(bike.groundZ, c.conformity ? math::repeat(c.startRoll, 360) : 0, 1e-3f);
    EXPECT_EQ(bike.GroundConformity(false), bike.groundZ) << "off, the last sample is kept";
  }
}

}  // namespace
}  // namespace openride::bike::test
