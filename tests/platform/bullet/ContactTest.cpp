// Contact and trigger events, and friction materials.
#include <cmath>

#include <utility>

#include "tests/support/PhysicsFixture.h"
#include "platform/bullet/RawBulletCopy.h"
#include "core/physics/FrictionMaterial.h"

namespace openride::testing {
namespace {

class ContactTest : public PhysicsFixture {};

TEST_F(ContactTest, BeginAndEndFireOncePerTouchWithTheImpactSpeed) {
  SceneObject& g = ground(0);
  auto& groundLog = g.addComponent<TouchLog>();
  // Dropped from 1.25 m (bottom of the ball): about 4.95 m/s at impact.
  auto& body = ball({0, 1.75f, 0}, 0.5f);
  auto& ballLog = body.object().addComponent<TouchLog>();
  steps(100);
  EXPECT_EQ(ballLog.begins, 1);
  EXPECT_EQ(groundLog.begins, 1);
  EXPECT_EQ(ballLog.ends, 0);
  EXPECT_GT(ballLog.stays, 10);
  EXPECT_NEAR(ballLog.firstSpeed, std::sqrt(2 * 9.81f * 1.25f), 0.25f);
  EXPECT_NEAR(groundLog.firstSpeed, ballLog.firstSpeed, 1e-4f);
  EXPECT_GE(ballLog.firstPointCount, 1);
  EXPECT_GT(ballLog.firstNormal.y, 0.9f) << "points from the ground towards the ball";
  EXPECT_LT(groundLog.firstNormal.y, -0.9f);
  EXPECT_EQ(ballLog.lastOther, g.component<Collider>());

  body.setVelocity({0, 5, 0});
  steps(20);
  EXPECT_EQ(ballLog.ends, 1);
  EXPECT_EQ(groundLog.ends, 1);
  steps(100);
  EXPECT_EQ(ballLog.begins, 2);
  EXPECT_EQ(ballLog.ends, 1);
}

TEST_F(ContactTest, ChildColliderEventsReachTheBodysObjectToo) {
  ground(0);
  SceneObject& root = engine.createObject("Bike");
  root.transform().setPosition({0, 2, 0});
  auto& rootLog = root.addComponent<TouchLog>();
  root.addComponent<physics::RigidBody>();
  SceneObject& wheel = engine.createObject("Wheel", &root.transform());
  wheel.transform().setLocalPosition({0, -0.5f, 0});
  wheel.addComponent<physics::SphereCollider>().radius = 0.3f;
  auto& wheelLog = wheel.addComponent<TouchLog>();
  steps(100);
  EXPECT_EQ(wheelLog.begins, 1);
  EXPECT_EQ(rootLog.begins, 1);
  EXPECT_NEAR(root.transform().position().y, 0.8f, 0.05f);
}

TEST_F(ContactTest, DisablingAColliderEndsItsTouch) {
  SceneObject& g = ground(0);
  auto& body = ball({0, 0.6f, 0}, 0.5f);
  auto& log = body.object().addComponent<TouchLog>();
  steps(30);
  ASSERT_EQ(log.begins, 1);
  g.component<Collider>()->setEnabled(false);
  steps(2);
  EXPECT_EQ(log.ends, 1);
}

TEST_F(ContactTest, TriggerReportsEnterAndLeaveAndDoesNotStopTheBody) {
  SceneObject& zone = ground(5, {4, 1, 4}, "Zone");
  zone.component<physics::BoxCollider>()->isTrigger = true;
  auto& zoneLog = zone.addComponent<TouchLog>();
  auto& body = ball({0, 8, 0}, 0.3f);
  auto& log = body.object().addComponent<TouchLog>();
  steps(100);
  EXPECT_LT(body.transform().position().y, 0);
  EXPECT_EQ(log.triggerBegins, 1);
  EXPECT_EQ(log.triggerEnds, 1);
  EXPECT_EQ(zoneLog.triggerBegins, 1);
  EXPECT_EQ(zoneLog.triggerEnds, 1);
  EXPECT_EQ(log.begins, 0);
  EXPECT_EQ(log.lastOther, zone.component<Collider>());
}

// How far a crate launched at 5 m/s slides before it stops (metres).
float slideDistance(Engine& engine, physics::RigidBody& crateBody) {
  engine.runFrames(10, 0.02f);
  const float start = crateBody.transform().position().x;
  crateBody.setVelocity({5, 0, 0});
  engine.runFrames(150, 0.02f);
  return crateBody.transform().position().x - start;
}

TEST_F(ContactTest, FrictionValuesChangeHowFarABoxSlides) {
  SceneObject& g = ground(0);
  auto& floorMaterial = engine.createObject("Ice").addComponent<physics::FrictionMaterial>();
  g.component<Collider>()->material = &floorMaterial;
  auto& body = crate({0, 0.5f, 0}, {1, 1, 1}, 2);
  body.component<Collider>()->material = &floorMaterial;  // same material: the values apply as they are

  struct Case {
    float friction;  // edited on the shared material between runs
  };
  for (Case c : {Case{0.2f}, Case{0.6f}}) {
    floorMaterial.staticFriction = c.friction;
    floorMaterial.dynamicFriction = c.friction;
    body.transform().setPosition({0, 0.5f, 0});
    body.transform().setRotation({});
    body.setVelocity({});
    body.setAngularVelocity({});
    const float distance = slideDistance(engine, body);
    // A box sliding on its face stops after v² / (2 μ g).
    EXPECT_NEAR(distance, 25 / (2 * c.friction * 9.81f), 0.15f * 25 / (2 * c.friction * 9.81f))
        << "friction " << c.friction;
  }
}

TEST_F(ContactTest, BouncinessReturnsTheImpactSpeed) {
  SceneObject& g = ground(0);
  auto& rubber = engine.createObject("Rubber").addComponent<physics::FrictionMaterial>();
  rubber.bounciness = 0.8f;
  rubber.bounceCombine = physics::CombineMode::Maximum;
  g.component<Collider>()->material = &rubber;
  auto& body = ball({0, 3, 0}, 0.5f);
  float highest = 0;
  bool fell = false;
  for (int i = 0; i < 120; ++i) {
    steps(1);
    if (body.velocity().y < -1) fell = true;
    if (fell) highest = std::max(highest, body.velocity().y);
  }
  EXPECT_GT(highest, 0.6f * std::sqrt(2 * 9.81f * 2.5f));
}

TEST_F(ContactTest, ATyreGripsOnlyAlongTheWayItRolls) {
  ground(0);
  // A ball launched sliding, without spin: friction spins it up until it rolls,
  // at 5/7 of its speed. A tyre (rolling about its object's x axis) does that
  // when sent along z, and slides on untouched when sent along its axle. The
  // copy on Bullet alone that the benchmarks measure against grips the same.
  struct Case {
    bool tyre;
    Vec3 launch;
    float kept;  // share of the speed left after a second
  } cases[] = {
      {false, {3, 0, 0}, 5.0f / 7}, {false, {0, 0, 3}, 5.0f / 7},
      {true, {3, 0, 0}, 1.0f},      {true, {0, 0, 3}, 5.0f / 7},
  };
  for (const Case& c : cases) {
    auto& body = ball({0, 0.3f, 0}, 0.3f, 10);
    body.component<physics::SphereCollider>()->rollingGripOnly = c.tyre;
    body.setAngularDamping(0);
    steps(5);  // resting on the ground
    bullet::RawBulletCopy raw(physics->world());
    const int copy = raw.indexOf(body);
    for (int i = 0; i < 5; ++i) raw.step(kStep);  // the copy finds its contacts anew
    body.setVelocity(c.launch);
    body.setAngularVelocity({});
    raw.setVelocity(copy, c.launch);
    raw.setAngularVelocity(copy, {});
    steps(50);
    for (int i = 0; i < 50; ++i) raw.step(kStep);
    for (auto [world, v] : {std::pair{"ours", body.velocity()}, std::pair{"Bullet alone", raw.velocity(copy)}}) {
      const Vec3 flat{v.x, 0, v.z};  // it may hop a little on landing
      EXPECT_NEAR(flat.length(), 3 * c.kept, 0.05f) << world << ": tyre " << c.tyre << ", along x " << c.launch.x;
      EXPECT_NEAR(Vec3::cross(flat.normalized(), c.launch.normalized()).length(), 0, 0.01f)
          << world << " keeps its way: tyre " << c.tyre << ", along x " << c.launch.x;
    }
    engine.destroy(body.object());
    steps(1);
  }
}

TEST_F(ContactTest, PressingForceIsWhatTheContactsCarry) {
  SceneObject& g = ground(0);
  auto& body = ball({0, 2, 0}, 0.3f, 10);
  const Collider& sphere = *body.component<Collider>();
  steps(2);
  EXPECT_EQ(sphere.pressingForce(), 0) << "in the air it presses on nothing";
  steps(100);
  EXPECT_NEAR(sphere.pressingForce(), 10 * 9.81f, 2.0f) << "at rest it carries its weight";
  EXPECT_NEAR(g.component<Collider>()->pressingForce(), 10 * 9.81f, 2.0f) << "and the ground takes it";
}

TEST(FrictionCombine, StrongerRuleOfThePairDecides) {
  using physics::CombineMode;
  using physics::FrictionMaterial;
  struct Case {
    CombineMode a, b;
    float expected;  // combining 0.2 and 0.8
  } cases[] = {
      {CombineMode::Average, CombineMode::Average, 0.5f},   {CombineMode::Average, CombineMode::Minimum, 0.2f},
      {CombineMode::Multiply, CombineMode::Minimum, 0.16f}, {CombineMode::Maximum, CombineMode::Average, 0.8f},
  };
  for (const Case& c : cases) EXPECT_NEAR(FrictionMaterial::combine(0.2f, 0.8f, c.a, c.b), c.expected, 1e-6f);
}

}  // namespace
}  // namespace openride::testing
