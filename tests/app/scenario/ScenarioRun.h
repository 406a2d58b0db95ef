#pragma once
// Runs a scenario text through the runner as the command line would, from a
// file of its own, and keeps what it printed.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/TempFolder.h"

namespace openride::test {

struct ScenarioOutput {
  int exitCode = -1;
  std::vector<nlohmann::json> lines;  // every printed line, telemetry and errors in order
  std::string stderrText;
};

inline ScenarioOutput runScenarioText(Engine& engine, HeadlessPlatform& platform, const std::string& text,
                                      const std::string& scene) {
  TempFolder folder("scenario");
  const std::string path = folder / "ride.json";
  std::ofstream(path) << text;
  std::stringstream out, err;
  auto* old = std::cerr.rdbuf(err.rdbuf());
  ScenarioOutput result;
  result.exitCode = app::runScenario(engine, platform, path, scene, out);
  std::cerr.rdbuf(old);
  result.stderrText = err.str();
  std::string line;
  while (std::getline(out, line)) result.lines.push_back(nlohmann::json::parse(line));
  return result;
}

}  // namespace openride::test
