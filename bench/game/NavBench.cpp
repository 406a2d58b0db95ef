// The police's navigation in the city "CytyPlay": the bake of its nav mesh,
// one agent's path query and the per-frame cost of 10 police cars, each
// against Recast's and Detour's own calls on the same triangles, run beside
// it in the same process so that the ratio holds on any machine.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/nav/NavGeometry.h"
#include "core/nav/NavMeshAgent.h"
#include "core/physics/RigidBody.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/GameComponents.h"
#include "game/world/Policia.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/enet/EnetTransport.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/recast/RawRecastBaseline.h"
#include "platform/recast/RecastNavigation.h"

namespace openride::world {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the clock when called, so call it straight after the measured work.
double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

/// The city loaded as the game loads it, with its static triangles as Recast sees them.
struct City {
  // Declared first so that it is destroyed last, after everything installed on it.
  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physics;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<recast::RecastNavigation> navigation;
  // Flat x, y, z triples: vertex i starts at 3 * i, and triangles holds indices into these
  // vertices.
  std::vector<float> vertices;
  std::vector<int> triangles;
  std::vector<Vec3> spawns;
  std::vector<Vec3> drops;

  // Components are registered before the scene loads, and the geometry is collected once a frame
  // has run. The navigation is installed but not baked; the benchmarks that need a mesh bake it on
  // demand.
  City() {
    engine.makeCurrent();
    registerGameComponents();
    registerComponent<enet::EnetTransport>();
    prefs::Preferences::install(nullptr);
    Content::setRoot(OPENRIDE_CONTENT_DIR);
    physics = bullet::BulletPhysics::install(engine);
    platform = installHeadless(engine);
    // The list must be registered before the scene can be loaded by name. Throwing stops the run
    // from timing an empty city.
    if (!registerSceneList(engine, OPENRIDE_CONTENT_DIR) || !engine.scenes().loadNow("CytyPlay").ok())
      throw std::runtime_error("CytyPlay did not load");
    engine.runFrame(0.02f);
    navigation = recast::RecastNavigation::install(engine, recast::NavBuildSettings::streets());
    const nav::NavGeometry geometry = nav::NavGeometry::collect(engine);
    for (const Vec3& v : geometry.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    triangles = geometry.triangles;
    for (SceneObject* s : engine.findAllWithTag("Spawner")) spawns.push_back(s->transform().position());
    // Path queries take their destinations from these children, so the scene needs at least one.
    for (Transform* t : engine.findObject("DeliverPoints")->transform().children()) drops.push_back(t->position());
  }
  // Navigation and physics go first, while the engine is current and the platform still exists.
  ~City() {
    engine.makeCurrent();
    navigation.reset();
    physics.reset();
  }
};

// Loaded on first use and shared by the benchmarks, so what one changes in the scene is seen by
// the next.
City& city() {
  static City c;
  return c;
}

// Argument: the voxel size in centimetres (the default 25, and the 40 the game bakes its maps with).
void BM_NavBake(benchmark::State& state) {
  City& c = city();
  recast::NavBuildSettings settings;
  // Centimetres to metres: 40 becomes 0.4.
  settings.cellSize = static_cast<float>(state.range(0)) / 100;
  c.navigation = recast::RecastNavigation::install(c.engine, settings);
  double oursUs = 0, rawUs = 0;
  int polygons = 0, rawPolygons = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!c.navigation->bake()) state.SkipWithError("the bake failed");
    oursUs += microsecondsSince(start);
    polygons = c.navigation->polygonCount();
    start = Clock::now();
    // Constructing the baseline is its whole bake, so the constructor is what gets timed. It is
    // destroyed at the end of the iteration, after the clock has been read.
    recast::RawRecastBaseline raw(c.vertices, c.triangles, settings);
    rawUs += microsecondsSince(start);
    rawPolygons = raw.polygonCount();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bake_ms"] = oursUs / n / 1000;
  state.counters["raw_bake_ms"] = rawUs / n / 1000;
  state.counters["polygons"] = polygons;
  state.counters["raw_polygons"] = rawPolygons;
  state.counters["ratio"] = oursUs / rawUs;
  // Puts the street settings back for the benchmarks that follow, which compare against a baseline
  // built with the same ones.
  c.navigation = recast::RecastNavigation::install(c.engine, recast::NavBuildSettings::streets());
}

void BM_AgentPathQuery(benchmark::State& state) {
  City& c = city();
  // Baked outside the timed loop, so the first query does not pay for it.
  if (!c.navigation->baked()) (void)c.navigation->bake();
  recast::RawRecastBaseline raw(c.vertices, c.triangles, recast::NavBuildSettings::streets());
  SceneObject& o = c.engine.createObject("Agent");
  auto& agent = o.addComponent<nav::NavMeshAgent>();
  double oursUs = 0, rawUs = 0;
  std::size_t k = 0;
  for (auto _ : state) {
    // Spawns advance by one and drops by seven, each wrapping round, so the pairs vary yet repeat
    // from run to run: k = 3 takes spawn 3 and drop 21, modulo their counts.
    const Vec3 from = c.spawns[k % c.spawns.size()], to = c.drops[(k * 7) % c.drops.size()];
    ++k;
    // Moving the agent is left out of the time; only the request for a path is measured.
    agent.warp(from);
    auto start = Clock::now();
    benchmark::DoNotOptimize(agent.setDestination(to));
    oursUs += microsecondsSince(start);
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    start = Clock::now();
    benchmark::DoNotOptimize(raw.pathCorners(a, b));
    rawUs += microsecondsSince(start);
  }
  // The city outlives this benchmark, so the agent must not stay behind in it.
  c.engine.destroy(o);
  const double n = static_cast<double>(state.iterations());
  state.counters["query_us"] = oursUs / n;
  state.counters["raw_query_us"] = rawUs / n;
  state.counters["ratio"] = oursUs / rawUs;
}

// The police cannot be timed alone inside a frame, so each iteration runs one frame with them and
// one without, and the difference is their cost.
void BM_TenPoliceCarsPerFrame(benchmark::State& state) {
  City& c = city();
  if (!c.navigation->baked()) (void)c.navigation->bake();
  recast::RawRecastBaseline raw(c.vertices, c.triangles, recast::NavBuildSettings::streets());
  // The city's own cars and copies of the first on spawn points, up to ten.
  std::vector<Policia*> cars = c.engine.findAll<Policia>();
  // Copies skip spawn 0 and cycle through the rest: with 5 spawns they go to 1, 2, 3, 4, 1. This
  // needs at least one car in the scene and two spawns.
  for (std::size_t i = 0; cars.size() < 10; ++i) {
    Result<SceneObject*> copy = instantiate(cars.front()->object(), c.spawns[1 + i % (c.spawns.size() - 1)], Quat{});
    if (!copy) {
      state.SkipWithError("the police car did not copy");
      return;
    }
    cars.push_back(copy.value()->component<Policia>());
  }
  SceneObject* bike = c.engine.findWithTag("MOTOS");
  // A kinematic body is not pushed by collisions, so the cars cannot knock their target away.
  bike->component<physics::RigidBody>()->setKinematic(true);
  // The script and its agent are switched together, so the frame without police carries the cost
  // of neither.
  auto setPolice = [&](bool on) {
    for (Policia* p : cars) {
      p->setEnabled(on);
      p->object().component<nav::NavMeshAgent>()->setEnabled(on);
    }
  };
  // Lets the new copies run their first frames before timing starts.
  c.engine.runFrames(5, 0.02f);
  double withUs = 0, withoutUs = 0, rawUs = 0;
  for (auto _ : state) {
    setPolice(true);
    auto start = Clock::now();
    c.engine.runFrame(0.02f);  // one physics step: every car re-aims and moves
    withUs += microsecondsSince(start);
    // Switching happens between the clocks, so it counts towards neither frame.
    setPolice(false);
    start = Clock::now();
    c.engine.runFrame(0.02f);
    withoutUs += microsecondsSince(start);
    // The raw side answers one query per car, from where the cars now stand to the bike.
    const Vec3 to = bike->transform().position();
    const float b[3] = {to.x, to.y, to.z};
    start = Clock::now();
    for (Policia* p : cars) {
      const Vec3 from = p->transform().position();
      const float a[3] = {from.x, from.y, from.z};
      benchmark::DoNotOptimize(raw.pathCorners(a, b));
    }
    rawUs += microsecondsSince(start);
  }
  // Leaves the police switched on in the shared city.
  setPolice(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["police_us_per_frame"] = (withUs - withoutUs) / n;
  state.counters["frame_us"] = withUs / n;
  state.counters["raw_10_queries_us"] = rawUs / n;
  // For example, 1300 us with police and 1000 without leave 300; against 200 us of raw queries the
  // ratio is 1.5.
  state.counters["ratio"] = (withUs - withoutUs) / rawUs;
}

// Two bakes per voxel size are enough for a mean, where the other benchmarks let the library
// choose the count. The library's own time column covers both sides together, so read the counters
// for each side's figure.
BENCHMARK(BM_NavBake)->Arg(25)->Arg(40)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgentPathQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenPoliceCarsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride::world

BENCHMARK_MAIN();
