// openride: the game's entry point. Reads the command line and the settings,
// wires the platform, loads the first scene and runs the frame loop.
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/Platform.h"
#include "app/ScenarioRunner.h"
#include "app/PreferencesSetup.h"
#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/reflect/SceneFiles.h"
#include "core/reflect/Settings.h"
#include "core/scene/Engine.h"

#ifndef OPENRIDE_CONTENT_DIR
#define OPENRIDE_CONTENT_DIR "content"
#endif

using namespace openride;

int main(int argc, char** argv) {
  Result<app::Options> parsed = app::parseCommandLine(argc, argv);
  if (!parsed) {
    std::fprintf(stderr, "openride: %s\n", parsed.message().c_str());
    return 2;
  }
  app::Options options = parsed.value();
  if (options.help) {
    std::fputs(app::usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("openride %s\n", input::Application::version().c_str());
    return 0;
  }
  if (options.demo || options.dump || !options.scenario.empty()) options.headless = true;
  // The demo is a scripted ride on the test track, printed as telemetry.
  if (options.demo && options.scenario.empty()) options.scenario = "@demo";
  if (options.demo && options.scene.empty()) options.scene = "TestTrack";

  if (!options.settingsFile.empty()) {
    if (Result<Done> loaded = Settings::loadFile(options.settingsFile); !loaded) {
      std::fprintf(stderr, "openride: %s\n", loaded.message().c_str());
      return 2;
    }
  }
  for (auto& [k, v] : options.settings) Settings::set(k, v);

  std::string content = !options.contentDir.empty() ? options.contentDir : Settings::get("contentFolder", OPENRIDE_CONTENT_DIR);
  Content::setRoot(content);
  if (options.scenario == "@demo") options.scenario = content + "/scenarios/demo.json";
  app::installPreferences(options);
  app::registerAllComponents();

  Engine engine;
  auto platform = app::Platform::install(engine, options);
  if (!registerSceneList(engine, content)) return 1;
  std::string scene = !options.scene.empty() ? options.scene : engine.scenes().nameAt(0);
  if (!engine.scenes().indexOf(scene)) {
    std::fprintf(stderr, "openride: no scene \"%s\" in %s/scenes/list.json\n", scene.c_str(), content.c_str());
    return 2;
  }
  // A scenario writes its preferences before the scene loads, so it loads the scene itself.
  if (!options.scenario.empty()) return app::runScenario(engine, options.scenario, scene);
  if (Result<Done> loaded = engine.scenes().loadNow(scene); !loaded) {
    log::error(loaded.message());
    return 1;
  }

  if (!options.screenshot.empty()) return platform->screenshot(engine, options) ? 0 : 1;
  if (options.headless || options.dump) return app::runHeadless(engine, options);
  return platform->runWindowed(engine, options);
}
