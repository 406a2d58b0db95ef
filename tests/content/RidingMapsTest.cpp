// The riding maps as the game loads them: every field and reference of the
// file resolves, the scene holds what the city's components look for, every
// place a bike is put or sent (spawn points, delivery points, the workshop
// spot) lies on the navigation mesh Recast bakes from the scene's colliders,
// in the open and reachable from the first spawn point, and a bike on the
// first spawn point rides down its street.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "core/log/Log.h"
#include "core/net/NetManager.h"
#include "core/net/Transport.h"
#include "core/physics/Physics.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneFiles.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/enet/EnetTransport.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/recast/RecastNavigation.h"
#include "tests/support/GameContentWorld.h"

using namespace openride;
using Json = nlohmann::json;

namespace {

struct Place {
  std::string path;
  Vec3 position;
};

class RidingMapTest : public ::testing::TestWithParam<const char*>, protected test::GameContentWorld {
 protected:
  static void SetUpTestSuite() { registerContentTypes(); }
  void SetUp() override {
    ASSERT_TRUE(sceneListRegistered);
    // The city is a room: as the local game it hosts on loopback and spawns the bike.
    prefs::Preferences::setInt("Mode", 2);
  }

  bool load() {
    bool loaded = engine.scenes().loadNow(GetParam()).ok();
    // Starts the components and puts the colliders into the physics world;
    // in a room the host's player object asks for its bike, which then starts.
    engine.runFrames(4, 1.0f / 60);
    return loaded;
  }

  // The object at a path of names from a root, hidden ones included (the
  // engine's own search sees active objects only).
  SceneObject& object(const std::string& path) {
    SceneObject* o = nullptr;
    std::stringstream names(path);
    for (std::string name; std::getline(names, name, '/');) {
      SceneObject* next = nullptr;
      if (!o) {
        for (SceneObject* r : engine.activeScene().rootObjects())
          if (!next && r->name() == name) next = r;
      } else {
        for (Transform* t : o->transform().children())
          if (!next && t->object().name() == name) next = &t->object();
      }
      o = next;
      if (!o) break;
    }
    if (!o) ADD_FAILURE() << GetParam() << ": no object " << path;
    return o ? *o : engine.createObject("missing " + path);
  }

  std::vector<Place> childrenOf(const std::string& path) {
    std::vector<Place> places;
    for (Transform* t : object(path).transform().children())
      places.push_back({path + "/" + t->object().name(), t->position()});
    return places;
  }

  // Every place a bike is put on or sent to.
  std::vector<Place> places() {
    std::vector<Place> all;
    for (SceneObject* s : engine.findAllWithTag("Spawner")) all.push_back({s->name(), s->transform().position()});
    for (const char* group : {"GetPoints", "DeliverPoints"})
      for (Place& p : childrenOf(group)) all.push_back(p);
    all.push_back({"oficinaPlace", object("Workshop/oficinaPlace").transform().position()});
    return all;
  }

};

TEST_P(RidingMapTest, LoadsWithEveryFieldAndReferenceResolvedAndHoldsWhatTheCityLooksFor) {
  log::Capture logs;
  ASSERT_TRUE(load()) << "unknown fields, types or dangling references (see the log)";
  EXPECT_TRUE(logs.texts(log::Level::Warn).empty()) << logs.texts(log::Level::Warn).front();

  EXPECT_GE(engine.findAllWithTag("Spawner").size(), 8u);
  SceneObject* network = engine.findWithTag("MultiplayerObj");
  ASSERT_NE(network, nullptr);
  EXPECT_NE(network->component<net::NetManager>(), nullptr);
  EXPECT_NE(network->component<net::Transport>(), nullptr);
  // The loading overlay waits hidden until a room connects.
  SceneObject& loading = object("LoadingScreen");
  EXPECT_EQ(loading.tag(), "LoadingScreen");
  EXPECT_FALSE(loading.isActiveOwn());
  EXPECT_GE(childrenOf("GetPoints").size(), 5u);
  EXPECT_GE(childrenOf("DeliverPoints").size(), 8u);
  for (const char* element : {"respawnBtn", "enterOficinaBtn", "getPackageBtn", "deliverPackageBtn", "moneyText",
                              "DestroyThis", "Configabrir", "SwitchCamera", "StartStopSiren", "ActivateSetaEsquerda",
                              "ActivateSetaDireita", "ActivatePiscaAlerta", "Console/MessageSend", "Minimap/player"})
    object(std::string("ControllerCanvas/") + element);
  for (const char* part : {"PoliceCar/Model/FrontWheels", "PoliceCar/Model/RearWheels", "MinimapCamera", "SkyCycle/SkyManha",
                           "SkyCycle/SkyTarde", "SkyCycle/SkyNoite"})
    object(part);

  // The local bike stands on the first spawn point; in a room, on one of the spawn points.
  // A spawned bike is kept across scene loads, as the session owns it.
  SceneObject* moto = engine.findWithTag("MOTOS");
  ASSERT_NE(moto, nullptr);
  const Vec3 bike = moto->transform().position();
  float nearest = 1e9f;
  for (SceneObject* s : engine.findAllWithTag("Spawner")) {
    const Vec3 p = s->transform().position();
    if (std::string(GetParam()) != "CytyPlay" && s->name() != "Spawner0") continue;
    nearest = std::min(nearest, std::hypot(bike.x - p.x, bike.z - p.z));
  }
  EXPECT_LT(nearest, 0.5f);

  // Lamps light the streets, and their heads glow.
  int lamps = 0, glowing = 0;
  for (render::Light* l : engine.findAll<render::Light>()) lamps += l->type == render::Light::Type::Point;
  for (render::MeshRenderer* r : engine.findAll<render::MeshRenderer>())
    glowing += r->firstMaterial() && r->firstMaterial()->emission().r > 0.5f;
  EXPECT_GE(lamps, 30);
  EXPECT_GE(glowing, 30);
}

TEST_P(RidingMapTest, EveryPlaceIsOnTheNavMeshInTheOpenAndReachableFromTheFirstSpawn) {
  ASSERT_TRUE(load());
  auto navigation = recast::RecastNavigation::install(engine);
  ASSERT_TRUE(navigation->bake().ok());
  const Vec3 start = object("SpawnPoints/Spawner0").transform().position();
  const std::vector<Place> all = places();
  ASSERT_GE(all.size(), 20u);
  for (const Place& p : all) {
    SCOPED_TRACE(std::string(GetParam()) + " " + p.path);
    Vec3 on;
    ASSERT_TRUE(navigation->samplePosition(p.position, 1.0f, on)) << "off the navigation mesh";
    EXPECT_LT(std::hypot(on.x - p.position.x, on.z - p.position.z), 0.3f);
    EXPECT_LT(std::fabs(on.y - p.position.y), 0.35f);
    // Nothing stands over the place: a ray from high above lands on the surface the place is on.
    physics::RaycastHit hit;
    ASSERT_TRUE(physics::Physics::raycast(p.position + Vec3{0, 60, 0}, {0, -1, 0}, 70, hit));
    EXPECT_NEAR(hit.point.y, p.position.y, 0.2f) << "under " << (hit.collider ? hit.collider->object().name() : "?");
    std::vector<Vec3> corners;
    ASSERT_TRUE(navigation->findPath(start, p.position, corners));
    EXPECT_LT(Vec3::distance(corners.back(), p.position), 1.0f) << "cut off from the first spawn point";
  }
}

TEST_P(RidingMapTest, TheBikeOnTheFirstSpawnPointRidesDownItsStreet) {
  char name[] = "/tmp/openride-city-ride-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // A room's bike spawns on any spawn point: it is put on the first one first.
  // The room's loading overlay covers the controls for its first 3 s.
  ASSERT_TRUE(load());
  const Vec3 first = object("SpawnPoints/Spawner0").transform().position();
  const float yaw = object("SpawnPoints/Spawner0").transform().toEuler().y;
  std::ofstream(name) << R"({"seconds": 8, "every": 60, "prefs": {"jm": 0, "Mode": 2},
      "input": [{"at": 0.1, "place": [)" << first.x << ", " << first.y << ", " << first.z << ", " << yaw
                      << R"(]}, {"at": 3.3, "press": "Throttle"}]})";
  std::stringstream out;
  const int rc = app::runScenario(engine, *platform, name, GetParam(), out);
  std::remove(name);
  ASSERT_EQ(rc, 0);
  std::vector<Json> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 8u);
  SceneObject& spawn = object("SpawnPoints/Spawner0");
  const Vec3 from = spawn.transform().position(), ahead = spawn.transform().forward();
  const Json& last = lines.back();
  const Vec3 at{last["pos"][0].get<float>(), last["pos"][1].get<float>(), last["pos"][2].get<float>()};
  const Vec3 moved = at - from;
  EXPECT_GT(Vec3::dot(moved, ahead), 25.0f) << "rode " << moved.x << ", " << moved.z;
  std::printf("%s: rode %.1f m\n", GetParam(), Vec3::dot(moved, ahead));
  EXPECT_LT(std::fabs(moved.x * ahead.z - moved.z * ahead.x), 3.0f) << "left its lane";
  EXPECT_LT(std::fabs(moved.y), 0.5f) << "it should still be on the street";
  EXPECT_FALSE(last["airborne"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Maps, RidingMapTest, ::testing::Values("CytyPlay", "CenaPlay"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
