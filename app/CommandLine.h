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
  bool version = false;
  bool headless = false;
  bool demo = false;
  bool dump = false;
  std::string scene;             // empty: the first scene of the list
  std::optional<double> seconds;  // ends the run, windowed or headless
  std::optional<long> frames;     // ends the run, windowed or headless
  double frameDelta = 1.0 / 60;   // headless and screenshot runs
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

/// The limits of the command line's numbers. Each keeps the frame count a run
/// derives from them (seconds / frame delta) well inside a long.
struct NumberLimits {
  /// --seconds: up to about eleven and a half days.
  static constexpr double kMaxSeconds = 1e6;
  /// --frames: about six months of frames at 60 per second.
  static constexpr double kMaxFrames = 1e9;
  /// --frame-delta: from 0.1 ms (10,000 frames per second) to one second.
  static constexpr double kMinFrameDelta = 1e-4;
  static constexpr double kMaxFrameDelta = 1.0;
};

/// Parses argv; the error names the bad argument and what it expects.
Result<Options> parseCommandLine(int argc, char** argv);
std::string usageText();
/// The operator settings the game reads; --set refuses any other key.
const std::vector<std::string>& knownSettingKeys();

}  // namespace openride::app
