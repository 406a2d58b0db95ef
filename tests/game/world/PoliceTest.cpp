// The police car on a Recast mesh baked from a real floor and a building:
// it heads for the origin with no bike, chases the first bike the scene
// search finds, refreshes its destination every physics step, and drives
// round the building rather than through it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/log/Log.h"
#include "core/nav/NavMeshAgent.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/RigidBody.h"
#include "game/world/Policia.h"
#include "platform/recast/RecastNavigation.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::world {
namespace {

class PoliceTest : public ::testing::Test {
 protected:
  PoliceTest() {
    world.box("Floor", {0, -0.5f, 0}, {90, 1, 90});
    navigation = recast::RecastNavigation::install(world.engine);
  }

  Policia& policeCar(const Vec3& at, bool withAgent = true) {
    SceneObject& car = world.engine.createObject("PoliceCar");
    car.transform().setPosition(at);
    if (withAgent) {
      auto& agent = car.addComponent<nav::NavMeshAgent>();
      agent.speed = 16;
      agent.acceleration = 9;
      agent.angularSpeed = 240;
      agent.stoppingDistance = 3;
    }
    auto& police = car.addComponent<Policia>();
    police.RodaD = world.engine.createObject("RodaD", &car.transform());
    police.RodaT = world.engine.createObject("RodaT", &car.transform());
    return police;
  }

  // A bike held where it is put, as a parked one stays.
  SceneObject& parkedBike(const Vec3& at) {
    bike::fisicaBIKES& b = world.spawn("moto", at, 0);
    b.object().component<physics::RigidBody>()->setKinematic(true);
    return b.object();
  }

  static float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

  bike::test::BikeWorld world;
  std::unique_ptr<recast::RecastNavigation> navigation;
};

TEST_F(PoliceTest, WithNoBikeTheCarDrivesTowardsTheWorldOrigin) {
  Policia& police = policeCar({30, 0, 25});
  world.run(0.5f);
  EXPECT_FALSE(police.Player.get());
  EXPECT_EQ(police.navMesh->destination(), Vec3(0, 0, 0));
  const float before = flatDistance(police.transform().position(), {});
  world.run(2);
  EXPECT_LT(flatDistance(police.transform().position(), {}), before - 10) << "it drives, not only plans";
}

TEST_F(PoliceTest, TheChasedBikeIsTheFirstTheSceneSearchFindsNotTheNearest) {
  SceneObject& far = parkedBike({35, 0, 35});
  SceneObject& near = parkedBike({-25, 0, -30});
  Policia& police = policeCar({-25, 0, -38});
  ASSERT_EQ(world.engine.findWithTag("MOTOS"), &far) << "the search order this test relies on";
  world.run(0.2f);
  EXPECT_EQ(police.Player.get(), &far);
  EXPECT_EQ(police.navMesh->destination(), far.transform().position());
  EXPECT_EQ(police.GetPosition(), far.transform().position());
  // The first one gone, the chase moves to the next one the search finds.
  world.engine.destroy(far);
  world.run(0.2f);
  EXPECT_EQ(police.Player.get(), &near);
  EXPECT_EQ(police.navMesh->destination(), near.transform().position());
}

TEST_F(PoliceTest, TheDestinationIsRefreshedEveryPhysicsStepAlsoWhileTheCarStandsStill) {
  SceneObject& bike = parkedBike({10, 0, 10});
  Policia& police = policeCar({-10, 0, -10});
  world.frame();
  police.navMesh->setStopped(true);
  const Vec3 parked = police.transform().position();
  for (int k = 1; k <= 4; ++k) {
    const Vec3 moved{10.0f + k, bike.transform().position().y, 10.0f - k};
    bike.transform().setPosition(moved);
    world.step();  // one frame holding one physics step
    EXPECT_EQ(police.navMesh->destination(), moved) << "step " << k;
  }
  EXPECT_LT(flatDistance(police.transform().position(), parked), 1e-3f) << "stopped, yet still re-aimed";
}

TEST_F(PoliceTest, AStepBeforeAnyFrameHasFoundTheAgentOnlySpinsTheWheels) {
  Policia& police = policeCar({0, 0, -20}, false);
  world.step();  // the first frame finds no agent
  ASSERT_FALSE(police.navMesh.get());
  auto& agent = police.object().addComponent<nav::NavMeshAgent>();
  const float before = police.RodaD->transform().localRotation().toEuler().x;
  world.step();  // its physics step comes before the frame that finds the agent
  EXPECT_FALSE(agent.hasPath());
  const float turned = police.RodaD->transform().localRotation().toEuler().x - before;
  EXPECT_NEAR(std::fmod(turned + 360.0f, 360.0f), 15, 0.01f) << "15 degrees a step";
  EXPECT_NEAR(police.RodaT->transform().localRotation().toEuler().x, police.RodaD->transform().localRotation().toEuler().x,
              1e-4f);
  world.step();
  EXPECT_TRUE(agent.hasPath()) << "found in the last frame, aimed at this step";
}

TEST_F(PoliceTest, TheCarDrivesRoundABuildingToReachTheBikeBehindIt) {
  // A 30 m block between the car and the bike.
  world.box("Building", {0, 6, 0}, {30, 12, 30});
  SceneObject& bike = parkedBike({0, 0, 24});
  Policia& police = policeCar({0, 0, -24});
  bool inside = false;
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    world.frame();
    const Vec3 at = police.transform().position();
    inside |= std::fabs(at.x) < 15 && std::fabs(at.z) < 15;
    closest = std::min(closest, flatDistance(at, bike.transform().position()));
  }
  EXPECT_FALSE(inside) << "drove through the building";
  EXPECT_LT(closest, 5.0f) << "never reached the bike";
}

TEST_F(PoliceTest, CatchingTheBikeOnlyWritesALogLine) {
  SceneObject& bike = world.spawn("moto", {0, 0, 12}, 0).object();  // a body the car can push
  Policia& police = policeCar({0, 0, -12});
  // The car's body as the city gives it: kinematic, solid for the bikes.
  police.object().addComponent<physics::RigidBody>().setKinematic(true);
  auto& shell = police.object().addComponent<physics::BoxCollider>();
  shell.center = {0, 0.8f, 0};
  shell.size = {1.9f, 1.5f, 4.4f};
  police.object().component<nav::NavMeshAgent>()->stoppingDistance = 0;  // drives right into it
  log::Capture logs;
  world.run(4);
  EXPECT_GE(logs.count("Perdeu"), 1u) << "the car touched the bike";
  EXPECT_TRUE(bike.isActiveInTree()) << "the chase has no other consequence";
}

}  // namespace
}  // namespace openride::world
