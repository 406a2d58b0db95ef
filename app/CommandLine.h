#pragma once
// The openride command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/time/Result.h"

namespace openride::app {

struct Options {
  bool help = false;
  bool headless = false;
  bool demo = false;
  bool dump = false;
  std::string scene;             // empty: the first scene of the list
  std::optional<double> seconds;
  std::optional<long> frames;
  double frameDelta = 1.0 / 60;
  std::string scenario;          // scripted ride file
  std::string screenshot;        // PNG path
  int windowWidth = 1280;        // pixels
  int windowHeight = 720;
  std::string contentDir;        // empty: the built-in default
  std::string settingsFile;
  std::string dataDir;           // preferences folder
  bool memoryPrefs = false;
  std::vector<std::pair<std::string, std::string>> settings;  // --set key=value
};

/// Parses argv; the error names the bad argument and what it expects.
Result<Options> parseCommandLine(int argc, char** argv);
const char* usageText();

}  // namespace openride::app
