// A lost or fallen bike comes back: the real moto on Bullet rides off the
// edge of a ground of limited size and falls, or lies on its side with its
// controller off (as a crash leaves it), or its rider presses R; each time
// it is put back upright and at rest at the spawn point nearest to it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/input/InputState.h"
#include "game/controls/BikeRecovery.h"
#include "tests/game/bike/BikeWorld.h"

using namespace openride;
using namespace openride::controls;
using openride::bike::fisicaBIKES;
using openride::bike::test::BikeWorld;

namespace {

class BikeRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.engine.setService<input::InputState>(&input);
    // 300 m square, its top at y = 0; beyond it there is nothing to land on.
    world.box("Ground", {0, -0.5f, 0}, {300, 1, 300});
    spawnPoint("Start", {0, 0, 0}, 0);
    spawnPoint("Far", {100, 0, 40}, 90);
  }
  void TearDown() override { fisicaBIKES::Owner = nullptr; }

  void spawnPoint(const char* name, const Vec3& at, float yaw) {
    SceneObject& o = world.engine.createObject(name);
    o.setTag("Spawner");
    o.transform().setPosition(at);
    o.transform().setEuler({0, yaw, 0});
  }

  fisicaBIKES& bikeAt(const Vec3& at, float yaw = 0, const Quat& tilt = {}, bool controllerOn = true) {
    fisicaBIKES& b = world.spawn("moto", at, yaw, tilt);
    if (!controllerOn) {
      b.setEnabled(false);
      fisicaBIKES::Owner = &b;  // what the controller's own set-up would have said
    }
    recovery = &b.object().addComponent<BikeRecovery>();
    world.frame();
    return b;
  }

  // Runs frames until the bike stands at `spot` (within a few centimetres,
  // upright); the time that took, or nothing within `seconds`.
  std::optional<float> secondsUntilPutBackAt(const fisicaBIKES& b, const Vec3& spot, float seconds) {
    for (float t = 0; t < seconds; t += BikeWorld::kFrame) {
      world.frame();
      const Vec3 p = b.transform().position();
      if ((p - (spot + Vec3::up() * recovery->spawnLift)).length() < 0.05f &&
          Vec3::dot(b.transform().up(), Vec3::up()) > 0.999f)
        return t;
    }
    return std::nullopt;
  }

  input::InputState input;
  BikeWorld world;
  BikeRecovery* recovery = nullptr;
};

TEST_F(BikeRecoveryTest, ABikeThatRidesOffTheEdgeComesBackAtTheNearestSpawnPoint) {
  fisicaBIKES& b = bikeAt({145, 0, 40}, 90);  // 5 m from the edge, facing it
  BikeWorld::roll(b, 12);
  BikeWorld::setThrottle(b, 1);
  float lowest = 0;
  std::optional<float> back;
  for (float t = 0; t < 8 && !back; t += BikeWorld::kFrame) {
    world.frame();
    lowest = std::min(lowest, b.transform().position().y);
    const Vec3 p = b.transform().position();
    if (lowest < -20 && std::abs(p.x - 100) < 0.05f && std::abs(p.z - 40) < 0.05f) back = t;
  }
  ASSERT_TRUE(back) << "still falling at y = " << b.transform().position().y;
  EXPECT_LT(lowest, -20.0f);  // it did fall
  EXPECT_NEAR(b.transform().position().y, recovery->spawnLift, 0.05f);
  EXPECT_NEAR(b.transform().toEuler().y, 90, 0.1f);  // facing the way the spawn point faces
  for (physics::RigidBody* body : b.object().componentsInSubtree<physics::RigidBody>(true))
    EXPECT_LT(body->velocity().length(), 0.5f) << body->object().name();  // at rest, wheels too
}

TEST_F(BikeRecoveryTest, ABikeLyingStillOnItsSideIsPutBackAfterItsSeconds) {
  // The rider is off (a crash switches the controller off): nothing holds the bike up.
  fisicaBIKES& b = bikeAt({3, 0, 2}, 0, Quat::euler(0, 0, 90), /*controllerOn=*/false);
  auto after = secondsUntilPutBackAt(b, {0, 0, 0}, 8);
  ASSERT_TRUE(after) << "lying for " << recovery->lyingFor() << " s";
  EXPECT_GE(*after, recovery->lyingSeconds);
  EXPECT_LT(*after, recovery->lyingSeconds + 2);  // it settles within two seconds
}

TEST_F(BikeRecoveryTest, AnUprightBikeAtRestOrAnotherRidersBikeIsLeftAlone) {
  fisicaBIKES& b = bikeAt({20, 0, 20});
  EXPECT_FALSE(secondsUntilPutBackAt(b, {0, 0, 0}, 5));
  fisicaBIKES::Owner = nullptr;  // a copy of someone else's bike
  b.transform().setPosition({20, -80, 20});
  world.frame();
  EXPECT_LT(b.transform().position().y, -79.0f);
}

TEST_F(BikeRecoveryTest, RPutsTheBikeBackAtOnce) {
  fisicaBIKES& b = bikeAt({90, 0, 30}, 180);
  BikeWorld::roll(b, 8);
  world.run(0.5f);
  input.setKey(input::Key::R, true);
  auto after = secondsUntilPutBackAt(b, {100, 0, 40}, 0.1f);
  EXPECT_TRUE(after);
}

TEST_F(BikeRecoveryTest, WithoutSpawnPointsTheBikeGoesBackWhereItStarted) {
  for (SceneObject* s : world.engine.findAllWithTag("Spawner")) s->setTag("Untagged");
  fisicaBIKES& b = bikeAt({10, 0, -10}, 45);
  const Vec3 start = b.transform().position();
  world.run(0.5f);  // settled on its wheels
  b.transform().setPosition({10, -60, -10});
  world.frame();
  EXPECT_LT((b.transform().position() - start).length(), 0.05f);
  EXPECT_NEAR(b.transform().toEuler().y, 45, 0.5f);
}

}  // namespace
