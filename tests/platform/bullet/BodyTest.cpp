// Forces, centre of mass, drag, constraints and pose sync on real Bullet bodies.
#include <cmath>

#include "tests/support/PhysicsFixture.h"
#include "core/physics/Physics.h"

namespace openride::testing {
namespace {

using physics::ForceKind;

// Checks a body's motion by arithmetic: bodies are spawned through the fixture, given a push, a
// setting or a new pose, stepped by a fixed 0.02 s and compared with values worked out by hand.
// Changes are made between steps and usually read back after one, since the step turns them into
// motion. Tests that need exact velocities start from floatingCube(), where gravity and spin
// damping can't blur the result. Loops over cases destroy their body and step once before spawning
// the next at the same place.
class BodyTest : public PhysicsFixture {
 protected:
  // A 2 kg unit cube floating without gravity or drag.
  physics::RigidBody& floatingCube() {
    auto& body = crate({0, 10, 0}, {1, 1, 1}, 2);
    body.setAffectedByGravity(false);
    body.setAngularDamping(0);
    steps(1);
    return body;
  }
};

// Shared by the force and torque tests. In the torque test the value is a spin in rad/s, for 1
// unit about y.
struct ModeCase {
  ForceKind mode;
  float expectedChange;  // for 10 units along x on a 2 kg body over one 0.02 s step
};

TEST_F(BodyTest, EachForceModeChangesVelocityByItsRuleInOneStep) {
  const ModeCase cases[] = {
      {ForceKind::Force, 10.0f / 2 * kStep},    // 0.1 m/s
      {ForceKind::Acceleration, 10.0f * kStep},  // 0.2 m/s
      {ForceKind::Impulse, 10.0f / 2},           // 5 m/s
      {ForceKind::VelocityChange, 10.0f},        // 10 m/s
  };
  for (const ModeCase& c : cases) {
    auto& body = floatingCube();
    const Vec3 before = body.velocity();
    body.addForce({10, 0, 0}, c.mode);
    steps(1);
    const Vec3 change = body.velocity() - before;
    EXPECT_NEAR(change.x, c.expectedChange, 1e-4f) << "mode " << static_cast<int>(c.mode);
    EXPECT_NEAR(change.y, 0, 1e-5f);
    engine.destroy(body.object());
    steps(1);
  }
}

TEST_F(BodyTest, EachTorqueModeChangesSpinByItsRuleInOneStep) {
  // A 2 kg unit cube turns about any axis with inertia 2 / 6 kg·m².
  const float inertia = 2.0f / 6.0f;
  // One unit of torque on an inertia of 1/3 gives 3 rad/s²: Force adds 3 * 0.02 = 0.06 rad/s,
  // Acceleration 0.02, Impulse 3 and VelocityChange 1.
  const ModeCase cases[] = {
      {ForceKind::Force, 1 / inertia * kStep},
      {ForceKind::Acceleration, 1 * kStep},
      {ForceKind::Impulse, 1 / inertia},
      {ForceKind::VelocityChange, 1},
  };
  for (const ModeCase& c : cases) {
    auto& body = floatingCube();
    EXPECT_NEAR(body.inertiaTensor().y, inertia, 1e-4f);
    body.addTorque({0, 1, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(body.angularVelocity().y, c.expectedChange, 1e-3f) << "mode " << static_cast<int>(c.mode);
    engine.destroy(body.object());
    steps(1);
  }
}

TEST_F(BodyTest, RelativeForceUsesTheBodysOwnAxes) {
  auto& body = floatingCube();
  body.transform().setRotation(Quat::euler(0, 90, 0));  // the body's forward is world +x
  steps(1);
  // VelocityChange leaves the mass out, so 4 along the body's z should appear as 4 m/s along world
  // x. Were the vector taken as a world one, the 4 would show up in z.
  body.addLocalForce({0, 0, 4}, ForceKind::VelocityChange);
  steps(1);
  EXPECT_NEAR(body.velocity().x, 4, 1e-3f);
  EXPECT_NEAR(body.velocity().z, 0, 1e-3f);
}

TEST_F(BodyTest, MovedCentreOfMassTurnsABodyPushedThroughItsOrigin) {
  auto& centred = floatingCube();
  auto& offset = crate({5, 10, 0}, {1, 1, 1}, 2, "Offset");
  offset.setAffectedByGravity(false);
  offset.setAngularDamping(0);
  offset.setCenterOfMass({0, 0.4f, 0});
  steps(1);
  EXPECT_FALSE(offset.automaticCenterOfMass());
  EXPECT_NEAR(offset.worldCenterOfMass().y, 10.4f, 1e-4f);

  // Pushed along +x through the object's origin: below the moved centre, so it pitches about -z.
  centred.addForceAt({20, 0, 0}, centred.transform().position(), ForceKind::Impulse);
  // The lever from the moved centre to the origin is (0, -0.4, 0); crossed with the impulse (20,
  // 0, 0) it gives +8 about z, hence the positive spin expected below. The linear change ignores
  // the lever: 20 / 2 kg = 10 m/s.
  offset.addForceAt({20, 0, 0}, offset.transform().position(), ForceKind::Impulse);
  steps(1);
  EXPECT_NEAR(centred.angularVelocity().length(), 0, 1e-4f);
  EXPECT_GT(offset.angularVelocity().z, 1.0f);
  EXPECT_NEAR(offset.velocity().x, 10, 1e-3f);
  // The object moves with its centre of mass, not beside it.
  const Vec3 before = offset.transform().position();
  // Ten steps carry the centre 10 * 0.2 = 2 m. The origin swings round it at 0.4 m meanwhile, so
  // its own travel may be shorter and the bound is 1.5.
  steps(10);
  EXPECT_GT(offset.transform().position().x, before.x + 1.5f);
}

TEST_F(BodyTest, CentreOfMassComesFromTheCollidersUntilSet) {
  SceneObject& o = engine.createObject("Lopsided");
  auto& box = o.addComponent<physics::BoxCollider>();
  box.center = {0, 0, 1};
  auto& body = o.addComponent<physics::RigidBody>();
  steps(1);
  EXPECT_TRUE(approxEqual(body.centerOfMass(), {0, 0, 1}, 1e-4f)) << body.centerOfMass();
  body.setCenterOfMass({0, -1, 0});
  EXPECT_TRUE(approxEqual(body.centerOfMass(), {0, -1, 0}, 1e-4f));
  // Reset must bring back the collider's value, not zero and not the last one set.
  body.resetCenterOfMass();
  EXPECT_TRUE(approxEqual(body.centerOfMass(), {0, 0, 1}, 1e-4f));
}

TEST_F(BodyTest, GravityDragAndMaximumSpinAreTheBodysOwn) {
  auto& falling = ball({0, 50, 0}, 0.5f, 1, "Falling");
  auto& floating = ball({5, 50, 0}, 0.5f, 1, "Floating");
  floating.setAffectedByGravity(false);
  auto& dragged = ball({10, 50, 0}, 0.5f, 1, "Dragged");
  dragged.setAffectedByGravity(false);
  dragged.setDrag(5);
  dragged.setVelocity({10, 0, 0});
  auto& spinner = ball({15, 50, 0}, 0.5f, 1, "Spinner");
  spinner.setAffectedByGravity(false);
  spinner.setAngularDamping(0);
  spinner.setAngularVelocity({0, 50, 0});
  auto& free = ball({20, 50, 0}, 0.5f, 1, "Free");
  free.setAffectedByGravity(false);
  free.setAngularDamping(0);
  free.setMaxAngularVelocity(math::kInfinity);
  free.setAngularVelocity({0, 50, 0});
  steps(50);  // 1 s
  EXPECT_NEAR(falling.velocity().y, -9.81f, 0.05f);
  EXPECT_NEAR(floating.velocity().y, 0, 1e-5f);
  // A step multiplies the speed by 1 / (1 + drag * step) = 1 / 1.1, so 50 steps bring 10 m/s down
  // to about 0.085. The exponential e^-5 would give 0.067, outside the tolerance.
  EXPECT_NEAR(dragged.velocity().x, 10 * std::pow(1 / (1 + 5 * kStep), 50), 1e-3f);
  EXPECT_NEAR(spinner.angularVelocity().length(), 7, 1e-3f);  // the default limit
  EXPECT_NEAR(free.angularVelocity().y, 50, 1e-3f);
}

TEST_F(BodyTest, FrozenAxesNeitherMoveNorTurn) {
  auto& body = floatingCube();
  // The flags combine as a mask: x is held and y left free, so one push along both shows that
  // freezing takes only its own part of the velocity.
  body.setConstraints(physics::RigidBodyConstraints::FreezePositionX | physics::RigidBodyConstraints::FreezeRotation);
  body.addForce({5, 5, 0}, ForceKind::VelocityChange);
  body.addTorque({3, 3, 3}, ForceKind::VelocityChange);
  steps(5);
  EXPECT_NEAR(body.velocity().x, 0, 1e-5f);
  EXPECT_NEAR(body.velocity().y, 5, 1e-4f);
  EXPECT_NEAR(body.angularVelocity().length(), 0, 1e-5f);
  EXPECT_NEAR(body.transform().position().x, 0, 1e-5f);
}

TEST_F(BodyTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  auto& body = floatingCube();
  body.setVelocity({1, 0, 0});
  steps(1);
  // The jump must not count as motion: 100 m in one step would read as 5000 m/s. The next step
  // starts from the new place and adds 1 * 0.02, so x ends at 100.02.
  body.transform().setPosition({100, 3, 0});
  steps(1);
  EXPECT_NEAR(body.transform().position().x, 100 + 1 * kStep, 1e-3f);
  EXPECT_NEAR(body.transform().position().y, 3, 1e-3f);
  EXPECT_NEAR(body.velocity().x, 1, 1e-4f);
  EXPECT_TRUE(approxEqual(body.position(), body.transform().position(), 1e-4f));
}

TEST_F(BodyTest, ChildBodyFollowsWhenItsParentIsMoved) {
  auto& parent = floatingCube();
  auto& child = crate({0, 12, 0}, {1, 1, 1}, 1, "Child");
  child.setAffectedByGravity(false);
  // Parenting keeps the child's world place, 2 m above the parent. From here only the parent's
  // transform is written, so z = 30 can reach the child's body only through the hierarchy.
  child.transform().setParent(&parent.transform());
  steps(1);
  parent.transform().setPosition({0, 10, 30});
  steps(1);
  EXPECT_NEAR(child.position().z, 30, 1e-3f);
  EXPECT_NEAR(child.position().y, 12, 1e-3f);
}

TEST_F(BodyTest, ColliderMovedUnderABodyBecomesPartOfIt) {
  ground();
  auto& body = crate({0, 3, 0}, {0.5f, 0.5f, 0.5f}, 1, "Cart");
  SceneObject& plank = engine.createObject("Plank");
  plank.transform().setPosition({0, 6, 0});
  plank.addComponent<physics::BoxCollider>().size = {4, 0.2f, 1};
  steps(100);
  EXPECT_NEAR(body.transform().position().y, 0.25f, 0.05f);
  EXPECT_NEAR(plank.transform().position().y, 6, 1e-4f) << "static while on its own";
  plank.transform().setParent(&body.transform());
  // Half the cart's height plus half the plank's thickness, 0.25 + 0.1 = 0.35, lays the plank on
  // top of the cart.
  plank.transform().setLocalPosition({0, 0.35f, 0});
  steps(100);
  // The plank now rides on the cart: the ray down at its end hits it right above the ground.
  physics::RaycastHit hit;
  // The plank reaches 2 m out and the cart only 0.25, so at x = 1.8 the ray can't meet the cart's
  // own box. A hit that names the cart's body must come from the plank.
  ASSERT_TRUE(physics::Physics::raycast({1.8f, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.rigidBody.get(), &body);
}

TEST_F(BodyTest, BodyFallsAndRestsOnTheGround) {
  ground();
  auto& body = crate({0, 3, 0});
  steps(150);
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.05f);
  EXPECT_LT(body.velocity().length(), 0.05f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushesOthers) {
  ground();
  auto& pusher = crate({-3, 0.5f, 0}, {1, 1, 1}, 1, "Pusher");
  pusher.setKinematic(true);
  auto& crateBody = crate({0, 0.5f, 0}, {1, 1, 1}, 1, "Pushed");
  steps(20);
  // 100 steps of 0.04 m take the pusher from -3 to 1. Its front face starts 2 m short of the crate
  // and ends at 1.5, so the pushed crate's centre must lie beyond that.
  for (int i = 0; i < 100; ++i) {  // 2 m/s along +x
    pusher.movePosition(pusher.transform().position() + Vec3{2 * kStep, 0, 0});
    steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 1, 1e-3f);
  EXPECT_GT(crateBody.transform().position().x, 1.5f);
}

TEST_F(BodyTest, ContinuousDetectionStopsAFastBallAtAThinWall) {
  SceneObject& wall = engine.createObject("Wall");
  wall.transform().setPosition({0, 5, 10});
  wall.addComponent<physics::BoxCollider>().size = {10, 10, 0.1f};
  struct Case {
    physics::CollisionDetection mode;
    bool passes;  // 150 m/s is 3 m a step: a discrete test never sees the 10 cm wall
  };
  // The ball goes 0, 3, 6, 9, 12 along z, so no step ends touching the wall at 9.95 to 10.05. Ten
  // steps would take it to 30 if nothing stopped it.
  for (Case c : {Case{physics::CollisionDetection::Discrete, true},
                 Case{physics::CollisionDetection::Continuous, false}}) {
    auto& bullet = ball({0, 5, 0}, 0.1f, 0.1f, "Shot");
    bullet.setAffectedByGravity(false);
    bullet.setCollisionDetection(c.mode);
    bullet.setVelocity({0, 0, 150});
    steps(10);
    EXPECT_EQ(bullet.transform().position().z > 10, c.passes) << "z " << bullet.transform().position().z;
    engine.destroy(bullet.object());
    steps(1);
  }
}

TEST_F(BodyTest, SleepingBodyWakesWhenPushedOrMoved) {
  ground();
  auto& body = crate({0, 0.5f, 0});
  steps(200);
  EXPECT_TRUE(body.isSleeping());
  body.addForce({0, 0, 50}, ForceKind::Impulse);
  EXPECT_FALSE(body.isSleeping());
  steps(1);
  EXPECT_GT(body.velocity().z, 1);
  body.sleep();
  EXPECT_TRUE(body.isSleeping());
  // A body still asleep after the move would hang at 3 m, so dropping below that shows it is
  // simulated again.
  body.transform().setPosition({0, 3, 0});
  steps(1);
  EXPECT_FALSE(body.isSleeping());
  EXPECT_LT(body.transform().position().y, 3);
}

TEST_F(BodyTest, DisabledBodyKeepsItsVelocityForWhenItReturns) {
  auto& body = floatingCube();
  body.setVelocity({0, 0, 3});
  body.setEnabled(false);
  EXPECT_NEAR(body.velocity().z, 3, 1e-5f);
  const Vec3 parked = body.transform().position();
  // At 3 m/s it would drift 0.6 m in these ten steps if it were still simulated.
  steps(10);
  EXPECT_TRUE(approxEqual(body.transform().position(), parked, 1e-6f));
  body.setEnabled(true);
  steps(1);
  EXPECT_NEAR(body.velocity().z, 3, 1e-4f);
}

}  // namespace
}  // namespace openride::testing
