#pragma once
// What the city benchmarks share: the scene they measure (by name, or a
// stand-in city built in code while the named one is not in the scene list),
// an engine wired as the game wires it, and bikes riding with the throttle held.
#include <memory>
#include <string>
#include <vector>

#include "app/DesktopPlatform.h"
#include "core/scene/Engine.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride::bike {
class fisicaBIKES;
}  // namespace openride::bike

namespace openride::bench {

/// The main() of a city benchmark: takes the scene's name out of the command line
/// (`--scene NAME`, else $OPENRIDE_BENCH_SCENE, else "CytyPlay"), prepares what the
/// game prepares before its first scene, then runs the registered benchmarks.
int runCityBenchmarks(int argc, char** argv);
/// The scene the benchmarks measure.
const std::string& citySceneName();

/// The stand-in city: a grid of buildings (boxes with colliders) in four shared materials, streets between them.
struct StandInCity {
  /// Buildings per side (20 x 20 = 400).
  int blocksPerSide = 20;
  /// Distance between building centres (metres): the footprint plus a street.
  float blockPitch = 24;
};

/// One engine with the game's headless wiring, or a window (hidden, 1280 x 720) in place of the headless shell.
class CityWorld {
 public:
  enum class Display { Headless, Window };
  explicit CityWorld(Display display);
  ~CityWorld();

  /// False when a window was asked for and none could open (no display).
  bool ready() const { return display_ == Display::Headless || window_ != nullptr; }
  Engine& engine() { return engine_; }
  DesktopPlatform& window() { return *window_; }

  /// Loads the named scene of the scene list, or builds the stand-in when the list has none of that
  /// name; returns what was loaded, for the report.
  std::string loadCity(const std::string& name, const StandInCity& standIn = {});
  /// Flat ground and a sun, nothing else: the baseline the city is measured against.
  void buildEmptyGround();
  /// Spawns `count` moto bikes in two lanes ahead of the scene's "SpawnPoint" (or the first of its
  /// "SpawnPoints", or the origin), on the ground.
  void spawnBikes(int count);
  /// Holds the throttle open on every spawned bike (before each frame, so no controller takes it back).
  void holdThrottle();
  /// How far the bikes have gone on average since they settled (metres): shows that they ride.
  float meanDistanceRidden() const;
  /// Runs one frame of `delta` seconds; its wall time in milliseconds.
  double timedFrame(float delta);
  /// A camera above the city looking across it, when the scene has none.
  void ensureCamera();

 private:
  void buildStandIn(const StandInCity& city);

  Engine engine_;
  Display display_;
  std::unique_ptr<bullet::BulletPhysics> physics_;
  std::unique_ptr<HeadlessPlatform> headless_;
  std::unique_ptr<DesktopPlatform> window_;
  std::vector<bike::fisicaBIKES*> bikes_;
  std::vector<Vec3> settledAt_;
};

}  // namespace openride::bench
