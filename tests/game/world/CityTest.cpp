// The world's missions in the generated riding maps: every delivery point is
// reachable by road from every spawn point, the police cars keep up with a
// bike on the city's streets without entering a building, and a scripted
// ride takes a package, delivers it and finds the money raised.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "core/nav/NavMeshAgent.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/RigidBody.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "game/world/Policia.h"
#include "game/world/WorldRandom.h"
#include "core/reflect/ComponentRegistry.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/enet/EnetTransport.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/recast/RecastNavigation.h"

namespace openride::world {
namespace {

using Json = nlohmann::json;

// Runs its tests once per map name. A test calls load() itself, so it can set up what it needs
// around the loaded map.
class CityTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Component types are registered once for the suite, before any map is loaded, because the scene
  // files name components by type. The network transport is registered separately from the game's
  // own components.
  static void SetUpTestSuite() {
    registerGameComponents();
    registerComponent<enet::EnetTransport>();
  }
  void SetUp() override {
    prefs::Preferences::install(nullptr);
    // The city is a room: as the local game it hosts on loopback and spawns the bike.
    prefs::Preferences::setInt("Mode", 2);
    // The content root, the physics and the platform are in place before load() brings a map in.
    Content::setRoot("content");
    physicsWorld = bullet::BulletPhysics::install(engine);
    platform = installHeadless(engine);
    ASSERT_TRUE(registerSceneList(engine, "content"));
  }

  // Loading alone is not enough, as the bike comes a few frames later. A failed assertion ends
  // this helper but not the test that called it.
  void load() {
    ASSERT_TRUE(engine.scenes().loadNow(GetParam()).ok());
    engine.runFrames(4, 1.0f / 60);  // a room's bike is asked for, made, then started
  }

  // Lists direct children and returns an empty list when the group is missing, so callers check
  // the size before relying on it.
  std::vector<SceneObject*> childrenOf(const char* name) {
    std::vector<SceneObject*> out;
    SceneObject* group = engine.findObject(name);
    if (group)
      for (Transform* t : group->transform().children()) out.push_back(&t->object());
    return out;
  }

  // Declared first and so destroyed last, after the physics and the platform that were installed
  // on it.
  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physicsWorld;
  std::unique_ptr<HeadlessPlatform> platform;
};

TEST_P(CityTest, EveryDeliveryPointIsReachableByRoadFromEverySpawnPoint) {
  load();
  // The settings the game bakes with.
  auto navigation = recast::RecastNavigation::install(engine, recast::NavBuildSettings::streets());
  // One bake serves all the searches below, at least 8 spawn points times 12 targets, or 96 paths.
  ASSERT_TRUE(navigation->bake().ok());
  std::vector<SceneObject*> targets = childrenOf("GetPoints");
  for (SceneObject* d : childrenOf("DeliverPoints")) targets.push_back(d);
  const std::vector<SceneObject*> spawns = engine.findAllWithTag("Spawner");
  ASSERT_GE(spawns.size(), 8u);
  ASSERT_GE(targets.size(), 12u);
  for (SceneObject* from : spawns)
    for (SceneObject* to : targets) {
      std::vector<Vec3> corners;
      const Vec3 goal = to->transform().position();
      ASSERT_TRUE(navigation->findPath(from->transform().position(), goal, corners)) << from->name();
      // Finding a path is not taken as proof of arrival: its last corner must lie within a metre
      // of the goal, so a route that stops short fails.
      EXPECT_LT(Vec3::distance(corners.back(), goal), 1.0f) << from->name() << " to " << to->name();
    }
}

// The footprints of the map's buildings, each a unit box collider scaled to its piece.
struct Footprint {
  // World bounds on the ground plane. Height plays no part, and a point exactly on an edge counts
  // as outside.
  float x0, x1, z0, z1;
  bool holds(const Vec3& p) const { return p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1; }
};

TEST_P(CityTest, PoliceCarsKeepUpWithABikeOnTheStreetsAndNeverEnterABuilding) {
  load();
  // The settings the game bakes with.
  auto navigation = recast::RecastNavigation::install(engine, recast::NavBuildSettings::streets());
  ASSERT_TRUE(navigation->bake().ok());
  std::vector<Footprint> buildings;
  for (SceneObject* b : childrenOf("Buildings")) {
    // Children without a box collider are skipped, and the count below makes sure that enough real
    // buildings remain for the test to mean something.
    if (!b->component<physics::BoxCollider>()) continue;
    const Vec3 c = b->transform().position(), s = b->transform().localScale();
    // Half the scale to either side of the centre: a building at x = 10 with a scale of 4 covers 8
    // to 12.
    buildings.push_back({c.x - s.x / 2, c.x + s.x / 2, c.z - s.z / 2, c.z + s.z / 2});
  }
  ASSERT_GT(buildings.size(), 20u);
  const std::vector<Policia*> cars = engine.findAll<Policia>();
  ASSERT_GE(cars.size(), 2u) << "several police cars";

  // The bike rides away down the first car's street at 12 m/s (43 km/h), 25 m ahead of it.
  SceneObject* bike = engine.findWithTag("MOTOS");
  ASSERT_TRUE(bike);
  // Kinematic, so the bike goes where the loop puts it and physics does not change its course.
  bike->component<physics::RigidBody>()->setKinematic(true);
  Transform& car = cars.front()->transform();
  const Vec3 ahead = car.forward();
  Vec3 at = car.position() + ahead * 25 + Vec3(0, 0.34f, 0);
  const float speed = 12, dt = 1.0f / 60;
  std::vector<Vec3> last(cars.size());
  bool entered = false;
  // Six seconds at 60 frames a second, 0.2 m a frame, makes 360 steps and 72 m.
  for (int frame = 0; frame < 60 * 6; ++frame) {
    at = at + ahead * (speed * dt);
    bike->transform().setPosition(at);
    engine.runFrame(dt);
    for (Policia* p : cars)
      for (const Footprint& f : buildings) entered |= f.holds(p->transform().position());
  }
  EXPECT_FALSE(entered) << "a police car drove into a building";
  // Measured on the ground plane. A car that stood still would end 97 m behind, so a gap under 25
  // m means it has made up ground.
  const float gap = std::hypot(car.position().x - at.x, car.position().z - at.z);
  EXPECT_LT(gap, 25.0f) << "the bike rode 72 m and the car fell behind";
  std::printf("%s: gap to a 12 m/s bike after 6 s: %.1f m (from 25)\n", GetParam(), gap);
}

TEST_P(CityTest, AScriptedRideTakesAPackageDeliversItAndFindsTheMoneyRaised) {
  load();
  // The runner reloads the scene; the draws it will make are known from the seed.
  const int gets = static_cast<int>(childrenOf("GetPoints").size());
  const int drops = static_cast<int>(childrenOf("DeliverPoints").size());
  WorldRandom::seed(2024);
  // The order of the draws matters: the pick-up is drawn first and the drop-off second. Seeding
  // again afterwards rewinds the sequence, so the run draws the same two numbers.
  const int pickUp = WorldRandom::range(0, gets - 1), dropOff = WorldRandom::range(0, drops - 1);
  WorldRandom::seed(2024);
  // Points are numbered from 0, so a draw of 3 means GetPoints/GetPoint3.
  const Vec3 from = engine.findObject(("GetPoints/GetPoint" + std::to_string(pickUp)).c_str())->transform().position();
  const Vec3 to =
      engine.findObject(("DeliverPoints/DeliverPoint" + std::to_string(dropOff)).c_str())->transform().position();

  // A writable array, because mkstemp replaces the X characters with the name it picked. It also
  // creates the file, so the descriptor can be closed and the file written by name later.
  char name[] = "/tmp/openride-delivery-run-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // Each click comes half a second after the bike is placed, which leaves time for its button to
  // appear. The checks below read the state between these moments.
  Json scenario = {
      {"seconds", 4}, {"every", 30}, {"watchPrefs", {"Money"}},
      {"watch", {"DeliverySystem.moneyAmount", "ControleEntregador.isOnDelivery", "Object:getPackageBtn.active",
                 "Object:deliverPackageBtn.active"}},
      {"input",
       {{{"at", 0.5}, {"place", {from.x, from.y + 0.34f, from.z, 0}}},
        {{"at", 1.0}, {"click", "getPackageBtn"}},
        {{"at", 2.0}, {"place", {to.x, to.y + 0.34f, to.z, 0}}},
        {{"at", 2.5}, {"click", "deliverPackageBtn"}}}}};
  std::ofstream(name) << scenario.dump();
  std::stringstream out;
  const int rc = app::runScenario(engine, *platform, name, GetParam(), out);
  // Removed before the result is checked, so a failed run does not leave the file behind.
  std::remove(name);
  ASSERT_EQ(rc, 0) << out.str();
  std::vector<Json> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(Json::parse(line));
  ASSERT_GE(lines.size(), 7u);
  // Takes the first line at or after the time asked for, and the last line when there is none.
  // With lines at 0.5 and 1.0, asking for 0.9 gives the one at 1.0.
  auto at = [&](double t) -> const Json& {
    for (const Json& l : lines)
      if (l["t"].get<double>() >= t) return l;
    return lines.back();
  };
  EXPECT_TRUE(at(0.9)["watch"]["Object:getPackageBtn.active"].get<bool>()) << "the take button at the pick-up point";
  EXPECT_TRUE(at(1.5)["watch"]["ControleEntregador.isOnDelivery"].get<bool>()) << "the package taken";
  EXPECT_TRUE(at(2.4)["watch"]["Object:deliverPackageBtn.active"].get<bool>()) << "the deliver button at the drop";
  const Json& last = lines.back();
  EXPECT_FALSE(last["watch"]["ControleEntregador.isOnDelivery"].get<bool>()) << "back to collecting";
  const float money = last["watch"]["DeliverySystem.moneyAmount"].get<float>();
  // The limits apply to the whole balance and not to a gain, so the run has to start without
  // earlier money. The saved preference must then hold the same amount as the running system.
  EXPECT_GE(money, 20.0f);
  EXPECT_LE(money, 50.0f) << "one payment";
  EXPECT_FLOAT_EQ(last["prefs"]["Money"].get<float>(), money);
}

// Each test above runs once for each map. The map's name becomes the end of the test's name, so it
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Maps, CityTest, ::testing::Values("CytyPlay", "CenaPlay"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace openride::world
