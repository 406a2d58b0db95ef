#include "app/PreferencesSetup.h"

#include "core/log/Log.h"
#include "core/prefs/MemoryPreferenceStore.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/Settings.h"
#include "platform/sqlite/SqlitePreferenceStore.h"

namespace openride::app {

std::string playerDataFolder(const Options& options) {
  // Headless, scripted, screenshot and counted runs are tools and tests, not
  // play: they must not change the player's saved game unless given a folder.
  const bool tool = options.headless || !options.scenario.empty() || !options.screenshot.empty() ||
                    options.frames.has_value() || options.seconds.has_value();
  if (options.memoryPrefs || (tool && options.dataDir.empty() && !Settings::has("dataFolder"))) return {};
  return !options.dataDir.empty() ? options.dataDir
                                  : Settings::get("dataFolder", SqlitePreferenceStore::defaultDataFolder());
}

void installPreferences(const Options& options) {
  const std::string folder = playerDataFolder(options);
  if (folder.empty()) {
    prefs::Preferences::install(std::make_unique<prefs::MemoryPreferenceStore>());
    log::debug("preferences kept in memory for this run");
    return;
  }
  prefs::Preferences::install(SqlitePreferenceStore::open(folder));
}

}  // namespace openride::app
