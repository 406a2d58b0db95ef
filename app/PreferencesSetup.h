#pragma once
#include <string>

#include "app/CommandLine.h"

namespace openride::app {

/// Opens the player's preference store: SQLite in the data folder, or memory
/// for headless, scripted, screenshot and --frames/--seconds runs and --no-save.
void installPreferences(const Options& options);

/// The folder the player's saved game lives in; empty when this run keeps nothing.
std::string playerDataFolder(const Options& options);

}  // namespace openride::app
