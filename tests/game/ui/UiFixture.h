#pragma once
// The menus' components on a bare engine with the headless platform: keys and
// presses come from its script, opened addresses are recorded, preferences
// are in memory.
#include <memory>

#include "core/input/Key.h"
#include "core/prefs/Preferences.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/EngineFixture.h"

namespace openride::ui {

class UiFixture : public test::EngineFixture {
 protected:
  void SetUp() override {
    prefs::Preferences::install(nullptr);
    platform = installHeadless(engine);
    engine.scenes().add("Menu", [](Scene&) { return true; });
    ASSERT_TRUE(engine.scenes().loadNow("Menu"));
  }

  /// One frame with `key` going down, then one with it going up.
  void press(input::Key key) {
    platform->script().keyDown(engine.time().realNow(), key);
    frame();
    platform->script().keyUp(engine.time().realNow(), key);
    frame();
  }
  void run(float seconds) { engine.runFor(seconds, kFrame); }

  std::unique_ptr<HeadlessPlatform> platform;
};

}  // namespace openride::ui
