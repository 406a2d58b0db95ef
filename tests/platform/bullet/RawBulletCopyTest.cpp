// The Bullet-only copy the benchmarks measure against must hold the same
// model as our world: it reports what its tyres carry (their grip is checked
// beside ours in ContactTest), and a turn of a body carries the bodies under
// it as a transform does; its rays see what ours see.
#include "tests/support/PhysicsFixture.h"
#include "platform/bullet/RawBulletCopy.h"
#include "core/physics/Physics.h"

namespace openride::testing {
namespace {

class RawBulletCopyTest : public PhysicsFixture {};

TEST_F(RawBulletCopyTest, ATyreReportsWhatItCarriesAndWhere) {
  ground(0);
  auto& tyre = ball({0, 0.3f, 0}, 0.3f, 10);
  tyre.component<physics::SphereCollider>()->rollingGripOnly = true;
  auto& plain = ball({2, 0.3f, 0}, 0.3f, 10, "Plain");
  steps(5);  // resting on the ground
  bullet::RawBulletCopy raw(physics->world());
  EXPECT_FALSE(raw.tyreContact(raw.indexOf(tyre)).touching) << "before its first step the copy knows no contact";
  for (int i = 0; i < 5; ++i) raw.step(kStep);
  const auto& contact = raw.tyreContact(raw.indexOf(tyre));
  EXPECT_TRUE(contact.touching);
  EXPECT_NEAR(contact.load, 10 * 9.81f, 2.0f) << "at rest a tyre carries its weight";
  EXPECT_TRUE(approxEqual(contact.normal, {0, 1, 0}, 1e-3f));
  EXPECT_TRUE(approxEqual(contact.point, {0, 0, 0}, 0.01f)) << "the contact lies on the ground under it";
  EXPECT_FALSE(raw.tyreContact(raw.indexOf(plain)).touching) << "only tyres are reported";
}

TEST_F(RawBulletCopyTest, TurningABodyCarriesTheBodiesUnderIt) {
  auto& frame = crate({0, 5, 0}, {1, 1, 1}, 10, "Frame");
  SceneObject& wheelObject = engine.createObject("Wheel", &frame.transform());
  wheelObject.addComponent<physics::SphereCollider>().radius = 0.3f;
  auto& wheel = body(wheelObject, {0, 5, 2}, 1);
  auto& loose = ball({4, 5, 0}, 0.3f, 1, "Loose");
  for (auto* b : {&frame, &wheel, &loose}) b->setAffectedByGravity(false);
  steps(1);
  bullet::RawBulletCopy raw(physics->world());
  // A quarter turn about y through the frame's origin: the wheel 2 m ahead goes 2 m to the side.
  raw.setRotation(raw.indexOf(frame), Quat::angleAxis(90, {0, 1, 0}));
  EXPECT_TRUE(approxEqual(raw.position(raw.indexOf(frame)), {0, 5, 0}, 1e-4f));
  EXPECT_TRUE(approxEqual(raw.position(raw.indexOf(wheel)), {2, 5, 0}, 1e-4f));
  EXPECT_TRUE(approxEqual(raw.position(raw.indexOf(loose)), {4, 5, 0}, 1e-4f)) << "a body beside it stays";
}

TEST_F(RawBulletCopyTest, ItsRaysSeeWhatOursSee) {
  ground(0);
  auto& seen = crate({3, 1, 0}, {1, 1, 1}, 10, "Seen");
  auto& unseen = crate({0, 1, 0}, {1, 1, 1}, 10, "Unseen");
  unseen.object().setLayer(physics::Physics::kIgnoreRaycastLayer);
  for (auto* b : {&seen, &unseen}) b->setAffectedByGravity(false);
  steps(1);
  bullet::RawBulletCopy raw(physics->world());
  struct Case {
    Vec3 from;
    float length;
    bool hit;
    float distance;
  } cases[] = {
      {{0, 3, 0}, 5, true, 3},      // through the ignored crate to the ground
      {{3, 3, 0}, 5, true, 1.5f},   // onto the seen crate's top
      {{8, 0.4f, 0}, 0.5f, true, 0.4f},  // a short probe just above a big box
      {{8, 3, 0}, 2, false, 0},     // too short to reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y);
    physics::RaycastHit ours;
    const bool ourHit = physics::Physics::raycast(c.from, Vec3::down(), c.length, ours);
    const auto theirs = raw.ray(c.from, Vec3::down(), c.length);
    EXPECT_EQ(ourHit, c.hit);
    EXPECT_EQ(theirs.hit, c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(ours.distance, c.distance, 1e-3f);
    EXPECT_NEAR(theirs.distance, c.distance, 1e-3f);
    EXPECT_TRUE(approxEqual(theirs.normal, {0, 1, 0}, 1e-3f));
  }
}

}  // namespace
}  // namespace openride::testing
