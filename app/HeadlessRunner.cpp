/*
 * Steps the engine with a constant delta and no waiting, then writes either the object tree as
 * JSON or a one-line summary to standard output.
 */
#include "app/HeadlessRunner.h"

#include <cstdio>
#include <iostream>

#include "core/reflect/SceneJson.h"
#include "core/scene/Engine.h"

namespace openride::app {

namespace {
long framesToRun(const Options& o, double defaultSeconds) {
  // An explicit frame count wins over seconds.
  if (o.frames) return *o.frames;
  double seconds = o.seconds.value_or(defaultSeconds);
  // Adding 0.5 rounds to the nearest frame, so a quotient that lands just under 600 for 10 s at
  // 1/60 still gives 600.
  return static_cast<long>(seconds / o.frameDelta + 0.5);
}

std::size_t objectCount(Engine& e) {
  return e.activeScene().objects().size() + e.persistentScene().objects().size();
}
}  // namespace

int runHeadless(Engine& engine, const Options& options) {
  // A dump without limits needs just one frame.
  long frames = options.dump && !options.frames && !options.seconds ? 1 : framesToRun(options, 10.0);
  const float dt = static_cast<float>(options.frameDelta);
  for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.runFrame(dt);
  if (options.dump) {
    std::cout << dumpScenes(engine).dump(2) << std::endl;
  } else {
    std::printf("ran %ld frames (%.2f s of game time) in scene %s, %zu objects\n", frames, engine.time().now(),
                engine.scenes().activeName().c_str(), objectCount(engine));
  }
  return 0;
}

}  // namespace openride::app
