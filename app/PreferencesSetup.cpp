#include "app/PreferencesSetup.h"

#include "core/log/Log.h"
#include "core/prefs/MemoryPreferenceStore.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/Settings.h"
#include "platform/sqlite/SqlitePreferenceStore.h"

namespace openride::app {

void installPreferences(const Options& options) {
  // Headless, scripted, screenshot and counted runs are tools and tests, not
  // play: they must not change the player's saved game unless given a folder.
  const bool tool = options.headless || !options.scenario.empty() || !options.screenshot.empty() ||
                    options.frames.has_value() || options.seconds.has_value();
  bool memory = options.memoryPrefs || (tool && options.dataDir.empty() && !Settings::has("dataFolder"));
  if (memory) {
    prefs::Preferences::install(std::make_unique<prefs::MemoryPreferenceStore>());
    log::debug("preferences kept in memory for this run");
    return;
  }
  std::string folder = !options.dataDir.empty() ? options.dataDir
                                                : Settings::get("dataFolder", SqlitePreferenceStore::defaultDataFolder());
  prefs::Preferences::install(SqlitePreferenceStore::open(folder));
}

}  // namespace openride::app
