#include "app/Platform.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"

namespace openride::app {

namespace {

class WiredPlatform : public Platform {
 public:
  int runWindowed(Engine&, const Options&) override {
    log::error("this build has no window support; run with --headless");
    return 1;
  }
  bool screenshot(Engine&, const Options&) override {
    log::error("this build has no renderer; screenshots need the window platform");
    return false;
  }
};

}  // namespace

std::unique_ptr<Platform> Platform::install(Engine&, const Options&) { return std::make_unique<WiredPlatform>(); }

void registerAllComponents() {}

}  // namespace openride::app
