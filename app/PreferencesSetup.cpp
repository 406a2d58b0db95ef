#include "app/PreferencesSetup.h"

#include "core/log/Log.h"
#include "core/prefs/MemoryPreferenceStore.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/Settings.h"
#include "platform/sqlite/SqlitePreferenceStore.h"

namespace openride::app {

void installPreferences(const Options& options) {
  // Scripted and headless runs must not change the player's saved game unless asked to.
  bool memory = options.memoryPrefs || ((options.headless || !options.scenario.empty()) && options.dataDir.empty() &&
                                        !Settings::has("dataFolder"));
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
