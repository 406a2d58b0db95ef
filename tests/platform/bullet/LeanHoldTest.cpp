// A held lean on real Bullet bodies: the roll stays where it is held through
// side shoves while the body still slides, turns and pitches; let go, it falls.
#include <cmath>

#include "core/math/MathUtil.h"
#include "tests/support/PhysicsFixture.h"

namespace openride::testing {
namespace {

using physics::ForceKind;

class LeanHoldTest : public PhysicsFixture {
 protected:
  // A 100 kg slab standing on its narrow edge, 0.3 m wide and 1.2 m tall, like a bike seen from behind.
  physics::RigidBody& slab(float x, float yaw, float lean) {
    auto& body = crate({x, 0.6f, 0}, {0.3f, 1.2f, 1.0f}, 100);
    body.transform().setRotation(Quat::euler(0, yaw, lean));
    body.setSleepThreshold(0);
    return body;
  }

  static float leanOf(const physics::RigidBody& body) { return math::signedAngle(body.transform().toEuler().z); }

  // A push to the body's right at the height of its top, which alone would tip it over.
  static void shoveTop(physics::RigidBody& body, float newtons) {
    const Transform& t = body.transform();
    body.addForceAt(t.right() * newtons, t.toWorldPoint({0, 0.6f, 0}), ForceKind::Force);
  }
};

TEST_F(LeanHoldTest, AHeldLeanStaysThroughASideShoveThatSlidesTheBody) {
  ground();
  struct Case {
    float yaw, lean;
  };
  const Case cases[] = {{0, 0}, {30, 20}, {-70, -25}};
  physics::RigidBody* bodies[3];
  for (int i = 0; i < 3; ++i) {
    bodies[i] = &slab(i * 4.0f, cases[i].yaw, cases[i].lean);
    bodies[i]->holdLean(cases[i].lean);
  }
  steps(10);
  Vec3 start[3];
  for (int i = 0; i < 3; ++i) start[i] = bodies[i]->transform().position();
  float worst[3] = {};
  for (int s = 0; s < 50; ++s) {
    for (auto* b : bodies) shoveTop(*b, 1500);  // twice the slab's weight
    steps(1);
    for (int i = 0; i < 3; ++i) worst[i] = std::max(worst[i], std::fabs(leanOf(*bodies[i]) - cases[i].lean));
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(worst[i], 0.5f) << "lean held at " << cases[i].lean << " tipped";
    const Vec3 moved = bodies[i]->transform().position() - start[i];
    EXPECT_GT(std::fabs(Vec3::dot(moved, bodies[i]->transform().right())), 0.5f)
        << "the shove should slide the body held at " << cases[i].lean;
  }
}

TEST_F(LeanHoldTest, TheHeldLeanMovesWithItsTargetAndLeavesPitchAndYawFree) {
  struct Case {
    const char* turn;
    Vec3 spin;            // rad/s, world
    Vec3 eulerRate;       // the Euler angles' rates it should give (degrees/s)
  };
  // The pitch axis of a leaned body is the level one its roll is applied under.
  const Case cases[] = {{"yaw", {0, 1, 0}, {0, 1 * math::kRad2Deg, 0}},
                        {"pitch", {0.5f, 0, 0}, {0.5f * math::kRad2Deg, 0, 0}}};
  for (const Case& c : cases) {
    auto& body = slab(0, 0, 0);
    body.setAffectedByGravity(false);
    body.setAngularDamping(0);
    body.holdLean(0);
    steps(2);
    body.holdLean(15);
    steps(1);
    EXPECT_NEAR(leanOf(body), 15, 0.5f) << "a new target is reached within the step";
    body.setAngularVelocity(c.spin);
    steps(25);  // half a second
    const Vec3 e = body.transform().toEuler();
    EXPECT_NEAR(math::signedAngle(e.y), c.eulerRate.y * 0.5f, 1.0f) << c.turn;
    EXPECT_NEAR(math::signedAngle(e.x), c.eulerRate.x * 0.5f, 1.0f) << c.turn;
    EXPECT_NEAR(leanOf(body), 15, 0.5f) << c.turn;
    engine.destroy(body.object());
    steps(1);
  }
}

TEST_F(LeanHoldTest, LetGoTheShovedBodyFallsOver) {
  ground();
  auto& body = slab(0, 0, 0);
  body.holdLean(0);
  steps(10);
  body.releaseLean();
  for (int s = 0; s < 50; ++s) {
    shoveTop(body, 1500);
    steps(1);
  }
  EXPECT_GT(std::fabs(leanOf(body)), 30.0f);
}

}  // namespace
}  // namespace openride::testing
