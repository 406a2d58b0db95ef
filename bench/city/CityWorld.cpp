/*
 * Prepares the process a city benchmark runs in and builds the world it measures.
 * runCityBenchmarks settles the scene name and the game's global set-up before the benchmark
 * library starts, because each CityWorld reads them later. A CityWorld then goes through loadCity
 * or buildEmptyGround, spawnBikes and timedFrame in that order: the spawn point and the ground
 * must exist before bikes are placed. bikes_ and settledAt_ are matched by index, which is how the
 * distance ridden is worked out.
 */
#include "bench/city/CityWorld.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "app/Platform.h"
#include "core/anim/AnimationSystem.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/Physics.h"
#include "core/prefs/MemoryPreferenceStore.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/SceneFiles.h"
#include "core/reflect/Settings.h"
#include "core/render/Camera.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Template.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::bench {

namespace {

std::string& sceneName() {
  static std::string name;
  return name;
}

// Compacts argv in place, keeping the program name at index 0: {prog, --scene, X, --foo} becomes
// {prog, --foo} with argc 2. If the option is repeated, the last one wins.
std::string sceneNameFromCommandLine(int& argc, char** argv) {
  std::string name;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    // A trailing --scene with no value fails the bounds test and stays in argv, so the benchmark
    // library reports it.
    if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
      name = argv[++i];
    } else if (std::strncmp(argv[i], "--scene=", 8) == 0) {
      name = argv[i] + 8;
    } else {
      argv[kept++] = argv[i];  // the benchmark library refuses options it does not know
    }
  }
  argc = kept;
  if (name.empty()) {
    const char* fromEnvironment = std::getenv("OPENRIDE_BENCH_SCENE");
    // An environment variable that is set but empty counts as unset.
    name = fromEnvironment && *fromEnvironment ? fromEnvironment : "CytyPlay";
  }
  return name;
}

// Order matters: the mesh library copies its root from Content, and "Mode" must be set after the
// memory store is installed so that it lands there.
void prepareGame() {
  Content::setRoot(OPENRIDE_CONTENT_DIR);
  render::MeshLibrary::instance().setContentRoot(Content::root());
  Settings::set("servicesAddress", "off");  // no services server: the frame is the game's own work
  prefs::Preferences::install(std::make_unique<prefs::MemoryPreferenceStore>());
  // A room map with no services would fall back to the menu and take the spawned bikes with it:
  // it runs as the local game instead.
  prefs::Preferences::setInt("Mode", 2);
  app::registerAllComponents();
}

}  // namespace

// The scene option has to be gone before the library checks for unrecognised arguments, or the run
// would end here with 1.
int runCityBenchmarks(int argc, char** argv) {
  sceneName() = sceneNameFromCommandLine(argc, argv);
  prepareGame();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

const std::string& citySceneName() { return sceneName(); }

// Physics and animation are installed for both kinds of display. If no window opens, window_ stays
// null and ready() reports it.
CityWorld::CityWorld(Display display) : display_(display) {
  engine_.makeCurrent();
  physics_ = bullet::BulletPhysics::install(engine_);
  anim::AnimationSystem::install(engine_);
  if (display == Display::Headless) {
    headless_ = installHeadless(engine_, {1280, 720});
    return;
  }
  WindowOptions o;
  o.hidden = true;
  // Waiting for the display's refresh would otherwise hide the real frame time.
  o.vsync = false;
  o.sound = false;
  o.contentRoot = Content::root();
  window_ = DesktopPlatform::open(engine_, o);
  if (window_) window_->setPresenting(false);
}

// Members are destroyed in reverse order, so without the reset physics would outlive the window
// and headless shells. The bikes are only pointers into the scene and own nothing.
CityWorld::~CityWorld() {
  engine_.makeCurrent();
  bikes_.clear();
  physics_.reset();
}

std::string CityWorld::loadCity(const std::string& name, const StandInCity& standIn) {
  engine_.makeCurrent();
  registerSceneList(engine_, Content::root());
  if (engine_.scenes().indexOf(name) && engine_.scenes().loadNow(name)) return name;
  buildStandIn(standIn);
  const int buildings = standIn.blocksPerSide * standIn.blocksPerSide;
  return "stand-in city of " + std::to_string(buildings) + " buildings (no scene \"" + name + "\" in the list)";
}

// The grid is centred on the origin: with 20 blocks at 24 m, half is 240 and building centres run
// from -228 to 228.
void CityWorld::buildStandIn(const StandInCity& city) {
  const float half = static_cast<float>(city.blocksPerSide) * city.blockPitch * 0.5f;
  SceneObject& sun = engine_.createObject("Sun");
  sun.addComponent<render::Light>().shadows = render::Light::Shadows::Soft;
  sun.transform().setEuler({50, -30, 0});
  SceneObject& ground = engine_.createObject("Ground");
  // A box 1 m thick centred at -0.5 puts the ground's surface at y = 0. The scale goes on a child,
  // so it does not multiply the collider's size.
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<physics::BoxCollider>().size = {2 * half + 40, 1, 2 * half + 40};
  SceneObject& groundVisual = engine_.createObject("Visual", &ground.transform());
  groundVisual.transform().setLocalScale({2 * half + 40, 1, 2 * half + 40});
  render::MeshRenderer& asphalt = groundVisual.addComponent<render::MeshRenderer>();
  asphalt.firstMaterial()->setColor({0.25f, 0.25f, 0.27f, 1});

  std::vector<render::MaterialPtr> facades;
  const Color colors[] = {{0.62f, 0.6f, 0.56f, 1}, {0.6f, 0.32f, 0.24f, 1}, {0.35f, 0.5f, 0.62f, 1}, {0.78f, 0.74f, 0.64f, 1}};
  const char* names[] = {"Concrete", "Brick", "Glass", "Sandstone"};
  for (int i = 0; i < 4; ++i) {
    facades.push_back(std::make_shared<render::Material>(names[i]));
    facades.back()->setColor(colors[i]);
  }
  for (int i = 0; i < city.blocksPerSide * city.blocksPerSide; ++i) {
    // For i = 23 of 20 per side: column 3, row 1, 15 m wide, 18 m deep, 12 m high, centred at x =
    // -156, z = -204.
    const int col = i % city.blocksPerSide, row = i / city.blocksPerSide;
    // Footprints of 14 to 18 m leave streets of 6 to 10 m; heights of 8 to 44 m, fixed by the index.
    const float width = 14.f + static_cast<float>(i * 7 % 5);
    const float depth = 14.f + static_cast<float>(i * 3 % 5);
    const float height = 8.f + static_cast<float>(i * 37 % 10) * 4.f;
    SceneObject& building = engine_.createObject("Building" + std::to_string(i));
    building.transform().setPosition({(static_cast<float>(col) + 0.5f) * city.blockPitch - half, height * 0.5f,
                                      (static_cast<float>(row) + 0.5f) * city.blockPitch - half});
    building.addComponent<physics::BoxCollider>().size = {width, height, depth};
    SceneObject& visual = engine_.createObject("Visual", &building.transform());
    visual.transform().setLocalScale({width, height, depth});
    // 13 % 4 is 1, so the facades simply cycle with the index; the shared pointers keep the whole
    // city at four facade materials.
    visual.addComponent<render::MeshRenderer>().setMaterials({facades[static_cast<std::size_t>(i * 13 % 4)]});
  }
  // Bikes start on the street east of the first column, heading north.
  SceneObject& spawn = engine_.createObject("SpawnPoint");
  // By default x = -216, midway between the first two columns (-228 and -204), at the city's
  // southern edge.
  spawn.transform().setPosition({city.blockPitch - half, 0, -half});
}

// No spawn point is made, so spawnBikes falls back to the origin here.
void CityWorld::buildEmptyGround() {
  engine_.makeCurrent();
  SceneObject& sun = engine_.createObject("Sun");
  sun.addComponent<render::Light>();
  sun.transform().setEuler({50, -30, 0});
  SceneObject& ground = engine_.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<physics::BoxCollider>().size = {4000, 1, 4000};
}

void CityWorld::spawnBikes(int count) {
  engine_.makeCurrent();
  engine_.runFrame(0.02f);  // the scene's colliders reach the physics world before the ground is looked for
  Vec3 origin{};
  Quat heading = Quat::identity();
  SceneObject* spawn = engine_.findObject("SpawnPoint");
  if (!spawn) {
    SceneObject* points = engine_.findObject("SpawnPoints");
    if (points && points->transform().childCount() > 0) spawn = &points->transform().child(0)->object();
  }
  if (spawn) {
    origin = spawn->transform().position();
    heading = spawn->transform().rotation();
  }
  // Offsets turn with the heading: bikes 0 and 1 stand at x -1.5 and 1.5, both 10 m ahead, and
  // bike 2 at -1.5, 18 m ahead.
  for (int i = 0; i < count; ++i) {
    // Two lanes 3 m apart astride the point, a bike every 8 m along the street, from 10 m
    // ahead: the scene's own bike may stand on the point.
    Vec3 at = origin + heading * Vec3{static_cast<float>(i % 2) * 3.f - 1.5f, 0, 10.f + static_cast<float>(i / 2) * 8.f};
    physics::RaycastHit hit;
    // The ray covers 50 m above to 50 m below the point; on a miss the spawn's own height is kept.
    if (physics::Physics::raycast(at + Vec3{0, 50, 0}, Vec3{0, -1, 0}, 100, hit)) at.y = hit.point.y;
    at.y += 0.33f;
    Result<SceneObject*> bike = instantiate("moto", at, heading);
    // A failed copy is skipped, so bikes_ can hold fewer than count.
    if (!bike) continue;
    if (auto* physicsOfBike = bike.value()->component<bike::fisicaBIKES>()) bikes_.push_back(physicsOfBike);
  }
  engine_.runFrames(25, 0.02f);  // set-up and settling
  // Half a simulated second has passed by now. Every bike is recorded, so the indices match for
  // one call per world.
  for (bike::fisicaBIKES* b : bikes_) settledAt_.push_back(b->transform().position());
}

// Straight-line distance from the settled position, not the length of the path; no bikes gives 0.
float CityWorld::meanDistanceRidden() const {
  if (bikes_.empty()) return 0;
  float sum = 0;
  for (std::size_t i = 0; i < bikes_.size(); ++i) sum += (bikes_[i]->transform().position() - settledAt_[i]).length();
  return sum / static_cast<float>(bikes_.size());
}

void CityWorld::holdThrottle() {
  for (bike::fisicaBIKES* b : bikes_) {
    b->customAccelerationAxis = 0.6f;
    b->rawCustomAccelerationAxis = 2.0f;
    b->customSteerAxis = 0.05f;
  }
}

// delta is simulated time, the result real time. The throttle is set before the clock starts, so
// its cost is not counted.
double CityWorld::timedFrame(float delta) {
  holdThrottle();
  const auto start = std::chrono::steady_clock::now();
  engine_.runFrame(delta);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void CityWorld::ensureCamera() {
  if (render::Camera::main()) return;
  SceneObject& cam = engine_.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<render::Camera>();
  cam.transform().setPosition({-260, 90, -260});
  cam.transform().lookAt(Vec3{0, 0, 0});
}

}  // namespace openride::bench
