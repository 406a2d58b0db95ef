// The Bullet-only copy the benchmarks measure against must hold the same
// model as our world: its tyres grip as ours do, it reports what they carry,
// and a turn of a body carries the bodies under it as a transform does.
#include "tests/support/PhysicsFixture.h"
#include "platform/bullet/RawBulletCopy.h"

namespace openride::testing {
namespace {

class RawBulletCopyTest : public PhysicsFixture {};

TEST_F(RawBulletCopyTest, ItsTyresGripOnlyAlongTheWayTheyRollAndReportTheirLoad) {
  ground(0);
  // As in our world: a ball sent sliding rolls on at 5/7 of its speed; a tyre
  // (rolling about its object's x axis) does so along z and slides on along x.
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
    if (c.tyre) {
      const auto& contact = raw.tyreContact(copy);
      EXPECT_TRUE(contact.touching);
      EXPECT_NEAR(contact.load, 10 * 9.81f, 2.0f) << "at rest a tyre carries its weight";
      EXPECT_TRUE(approxEqual(contact.normal, {0, 1, 0}, 1e-3f));
      EXPECT_NEAR(contact.point.y, 0, 0.01f) << "the contact lies on the ground";
    }
    raw.setVelocity(copy, c.launch);
    raw.setAngularVelocity(copy, {});
    for (int i = 0; i < 50; ++i) raw.step(kStep);
    const Vec3 v = raw.velocity(copy);
    const Vec3 flat{v.x, 0, v.z};  // it may hop a little on landing
    EXPECT_NEAR(flat.length(), 3 * c.kept, 0.05f) << "tyre " << c.tyre << ", along x " << c.launch.x;
    engine.destroy(body.object());
    steps(1);
  }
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

}  // namespace
}  // namespace openride::testing
