#pragma once
// A headless engine with the game's component types, the content folder for
// templates, and the real SQLite preferences in a temporary folder, for the
// wallet, the shops and the outfit screens. `reopenPreferences` closes the
// file and opens it again, as the next run of the game would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/prefs/Preferences.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sqlite/SqlitePreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace openride::economy::test {

class EconomyFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;

  static void SetUpTestSuite() { registerGameComponents(); }
  void SetUp() override {
    previousStore = prefs::Preferences::install(SqlitePreferenceStore::open(folder.path()));
    Content::setRoot(OPENRIDE_CONTENT_DIR);
    platform = installHeadless(engine);
    engine.scenes().add("Shop", [](Scene&) { return true; });
    engine.scenes().add("city", [](Scene&) { return true; });
    ASSERT_TRUE(engine.scenes().loadNow("Shop"));
  }
  void TearDown() override {
    platform.reset();
    prefs::Preferences::install(std::move(previousStore));
  }

  void reopenPreferences() {
    prefs::Preferences::install(nullptr);
    prefs::Preferences::install(SqlitePreferenceStore::open(folder.path()));
  }
  SceneObject& object(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = engine.createObject(name, parent ? &parent->transform() : nullptr);
    o.setActive(active);
    return o;
  }
  void frame() { engine.runFrame(kFrame); }

  openride::test::TempFolder folder{"economy"};
  std::unique_ptr<prefs::PreferenceStore> previousStore;
  Engine engine;
  std::unique_ptr<HeadlessPlatform> platform;
};

/// A rewarded advert placement as the shops see one: it answers the
/// placement's operations and counts the calls, in order. It shows no advert
/// and grants nothing; the reward comes only when a test raises it.
class RecordingPlacement : public Component {
 public:
  std::string calls;
  void onCreate() override {
    defineOperation("ShowRewardedAdVoid", std::function<void()>([this] { calls += "show;"; }));
    defineOperation("LoadRewardedAd", std::function<void()>([this] { calls += "load;"; }));
    defineOperation("LoadAD", std::function<void()>([this] { calls += "reward flow;"; }));
  }
};

}  // namespace openride::economy::test
