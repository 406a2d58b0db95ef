// Nav-mesh agents on a Recast mesh baked from the scene's static colliders.
#include <gtest/gtest.h>

#include "core/nav/NavMeshAgent.h"
#include "core/physics/BoxCollider.h"
#include "core/scene/Engine.h"
#include "platform/recast/RecastNavigation.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace openride::testing {
namespace {

// Builds small worlds out of box colliders and checks paths and agents on the mesh baked from
// them. The fixture installs the navigation into an empty engine and the tests add boxes
// afterwards, so the geometry must be complete before the first path is asked for, which is when
// the mesh is needed. Agents get their path in setDestination and walk it as frames run. The cache
// tests build a fresh engine for each start and share only a folder, so what one start leaves for
// the next is the files in it.
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() : navigation(recast::RecastNavigation::install(engine)) {}

  // The size is the full extent, not half: a box 1 high centred at y = -0.5 has its top at 0.
  SceneObject& box(std::string name, Vec3 center, Vec3 size) {
    SceneObject& o = engine.createObject(std::move(name));
    o.transform().setPosition(center);
    o.addComponent<physics::BoxCollider>().size = size;
    return o;
  }

  // A 30 m square floor with its top at y = 0 and a wall across x = 0 from z = -10 to z = 10.
  void floorWithWall() {
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    box("Wall", {0, 1.5f, 0}, {1, 3, 20});
  }

  nav::NavMeshAgent& agent(Vec3 at) {
    SceneObject& o = engine.createObject("Police");
    o.transform().setPosition(at);
    return o.addComponent<nav::NavMeshAgent>();
  }

  // Must stay above navigation: the constructor passes the engine to install, and members are
  // destroyed in reverse order, so the navigation goes before the engine it was installed in.
  Engine engine;
  std::unique_ptr<recast::RecastNavigation> navigation;
};

TEST_F(NavigationTest, PathGoesRoundTheWall) {
  floorWithWall();
  std::vector<Vec3> corners;
  ASSERT_TRUE(navigation->findPath({-5, 0, 0}, {5, 0, 0}, corners));
  EXPECT_GT(navigation->polygonCount(), 0);
  // Start, end and at least one turn between them.
  ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";
  // Each half of the way is at least √125 = 11.18 m, 22.36 m in all, against 10 m straight
  // through.
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) length += Vec3::distance(corners[i - 1], corners[i]);
  // Round either end of the wall: at least 2 × √(5² + 10²).
  EXPECT_GT(length, 22.0f);
  EXPECT_NEAR(corners.back().x, 5, 0.3f);
}

TEST_F(NavigationTest, AgentReachesAPointBehindTheWall) {
  floorWithWall();
  auto& a = agent({-5, 0, 0});
  a.speed = 6;
  a.acceleration = 20;
  a.angularSpeed = 720;
  ASSERT_TRUE(a.setDestination({5, 0, 0}));
  EXPECT_TRUE(a.hasPath());
  // The distance is measured along the path and is known at once, before a frame has run.
  EXPECT_GT(a.remainingDistance(), 22.0f);
  float furthestFromWall = 0;
  bool crossedThroughWall = false;
  // 600 frames are 10 s, ample for about 23 m at 6 m/s, and the bound ends the test if the agent
  // gets stuck.
  for (int i = 0; i < 600 && a.remainingDistance() > 0.05f; ++i) {
    const Vec3 before = a.transform().position();
    engine.runFrame(1.0f / 60);
    const Vec3 after = a.transform().position();
    // The wall fills x from -0.5 to 0.5. A step at full speed is 0.1 m, so this condition catches
    // a jump across the wall within one frame; the furthest z shows that the way led past its end.
    if (before.x < -0.5f && after.x > 0.5f && std::fabs(after.z) < 10) crossedThroughWall = true;
    furthestFromWall = std::max(furthestFromWall, std::fabs(after.z));
  }
  EXPECT_LT(Vec3::distance(a.transform().position(), {5, 0, 0}), 0.3f);
  EXPECT_NEAR(a.remainingDistance(), 0, 0.05f);
  EXPECT_FALSE(crossedThroughWall);
  EXPECT_GT(furthestFromWall, 10.0f);
  // Arrived: it stands still.
  engine.runFrames(10, 1.0f / 60);
  EXPECT_LT(a.velocity().length(), 0.01f);
}

TEST_F(NavigationTest, AgentKeepsWithinItsSpeedAndStopsShortByTheStoppingDistance) {
  box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  auto& a = agent({-10, 0, 0});
  a.speed = 2;
  a.acceleration = 4;
  a.stoppingDistance = 1.5f;
  ASSERT_TRUE(a.setDestination({10, 0, 0}));
  float fastest = 0;
  // 18.5 m at 2 m/s take a little over 9 s, plus speeding up and slowing down; 900 frames give 15
  // s.
  for (int i = 0; i < 900; ++i) {
    engine.runFrame(1.0f / 60);
    fastest = std::max(fastest, a.velocity().length());
  }
  EXPECT_LE(fastest, 2.0f + 1e-4f);
  EXPECT_NEAR(a.transform().position().x, 10 - 1.5f, 0.2f);
}

TEST_F(NavigationTest, UnreachableGoalLeadsToTheNearestReachablePoint) {
  box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  box("Island", {30, -0.5f, 0}, {4, 1, 4});
  std::vector<Vec3> corners;
  // The floor ends at x = 5 and the island starts at 28. The call still succeeds with a partial
  // path, so a caller who must know whether the goal is reached has to compare the last corner
  // with it.
  ASSERT_TRUE(navigation->findPath({0, 0, 0}, {30, 0, 0}, corners));
  EXPECT_LT(corners.back().x, 5.0f);
}

TEST_F(NavigationTest, NoGroundMeansNoPath) {
  auto& a = agent({0, 0, 0});
  EXPECT_FALSE(a.setDestination({5, 0, 0}));
  EXPECT_FALSE(a.hasPath());
  engine.runFrame(1.0f / 60);
  // Without a mesh the agent stays where it was put.
  EXPECT_TRUE(approxEqual(a.transform().position(), {0, 0, 0}));
}

/// A floor with a wall on it, in its own engine, baked with a cache folder.
struct CachedWorld {
  Engine engine;
  std::unique_ptr<recast::RecastNavigation> navigation;
  CachedWorld(const std::string& folder, float wallX) {
    engine.makeCurrent();
    // Installed here and not in an initialiser, so that the engine is made current first.
    navigation = recast::RecastNavigation::install(engine, {}, folder);
    SceneObject& floor = engine.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<physics::BoxCollider>().size = {30, 1, 30};
    SceneObject& wall = engine.createObject("Wall");
    wall.transform().setPosition({wallX, 1.5f, 0});
    wall.addComponent<physics::BoxCollider>().size = {1, 3, 20};
  }
  /// Bakes (or finds) and checks the path goes round the wall.
  void expectPathRoundTheWall() {
    std::vector<Vec3> corners;
    // Both ends lie clear of the wall whether it stands at 0 or at 2. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_TRUE(navigation->findPath({-8, 0, 0}, {8, 0, 0}, corners));
    EXPECT_GE(corners.size(), 3u) << "a straight line would cross the wall";
  }
};

// The order of a directory listing is unspecified, so use this for counting or where one file is
// expected.
std::vector<std::filesystem::path> cacheFiles(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
  return files;
}

TEST(NavigationCache, ASecondStartFindsTheBakeAndOtherTrianglesBakeAnew) {
  test::TempFolder folder("navcache");
  int baked = 0;
  {
    CachedWorld first(folder.path(), 0);
    first.expectPathRoundTheWall();
    EXPECT_FALSE(first.navigation->cameFromCache());
    baked = first.navigation->polygonCount();
  }
  ASSERT_EQ(cacheFiles(folder.path()).size(), 1u) << "the bake is kept in one file";
  {
    CachedWorld again(folder.path(), 0);
    again.expectPathRoundTheWall();
    // Meaningful only after a path has been asked for, since that is what bakes or loads the mesh.
    EXPECT_TRUE(again.navigation->cameFromCache());
    EXPECT_EQ(again.navigation->polygonCount(), baked);
  }
  {
    CachedWorld moved(folder.path(), 2);
    moved.expectPathRoundTheWall();
    EXPECT_FALSE(moved.navigation->cameFromCache()) << "a moved wall is another mesh";
  }
  // The bake for the moved wall is stored beside the first one and does not replace it.
  EXPECT_EQ(cacheFiles(folder.path()).size(), 2u);
}

TEST(NavigationCache, ADamagedFileIsBakedOver) {
  struct Damage {
    const char* what;
    void (*apply)(const std::filesystem::path&);
  } damages[] = {
      {"cut short", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2); }},
      {"a byte changed", [](const std::filesystem::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         const auto middle = static_cast<std::streamoff>(std::filesystem::file_size(p) / 2);
         f.seekg(middle);
         const char was = static_cast<char>(f.get());
         // Reading moved the position on by one, and a file stream needs a seek between a read and
         // a write. Inverting all bits makes sure that the byte really changes.
         f.seekp(middle);
         f.put(static_cast<char>(~was));
       }},
      {"empty", [](const std::filesystem::path& p) { std::ofstream(p, std::ios::trunc); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // A new folder for each damage, so front() below is the one file just baked.
    test::TempFolder folder("navcache");
    { CachedWorld(folder.path(), 0).expectPathRoundTheWall(); }
    d.apply(cacheFiles(folder.path()).front());
    {
      CachedWorld damaged(folder.path(), 0);
      damaged.expectPathRoundTheWall();
      EXPECT_FALSE(damaged.navigation->cameFromCache());
    }
    // A third start is needed to tell that the new bake was stored, not merely used in memory.
    CachedWorld mended(folder.path(), 0);
    mended.expectPathRoundTheWall();
    EXPECT_TRUE(mended.navigation->cameFromCache()) << "the bake over the damaged file is kept";
  }
}

}  // namespace
}  // namespace openride::testing
