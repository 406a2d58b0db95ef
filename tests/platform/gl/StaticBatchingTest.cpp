// Boxes sharing a mesh and two materials draw in a handful of instanced
// calls, and the picture is the one every box drawn on its own gives: for a
// still yard, after a box moves, after a shared material changes colour,
// after a box is destroyed, and with every box moving.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/VirtualDisplay.h"

namespace {

using Figures = std::map<std::string, int>;

/// The probe's lines by step name: "step NAME key value key value ...".
std::map<std::string, Figures> parseSteps(const std::string& output) {
  std::map<std::string, Figures> steps;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag, name, key;
    if (!(words >> tag >> name) || tag != "step") continue;
    int value = 0;
    while (words >> key >> value) steps[name][key] = value;
  }
  return steps;
}

TEST(StaticBatching, DrawsTheYardInAFewCallsWithTheSamePixelsAsOneCallPerBox) {
  if (!openride::test::hasVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed";
  openride::test::ProgramRun run = openride::test::runOnVirtualDisplay({OPENRIDE_BATCHING_PROBE});
  ASSERT_EQ(run.exitCode, 0) << "the probe failed under xvfb-run:\n" << run.output;
  const auto steps = parseSteps(run.output);

  constexpr int kPixels = 640 * 360;
  struct Case {
    const char* step;
    int maxBatchedCalls;  // shadow and lit pass: the ground, the still boxes (colour is per instance), the moving ones
    int minChanged;       // pixels that must differ from the step before: the change shows
  };
  const Case cases[] = {
      {"still", 4, 0}, {"moved", 6, 200}, {"recoloured", 6, 10000}, {"destroyed", 6, 50}, {"all_moving", 4, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    auto it = steps.find(c.step);
    ASSERT_NE(it, steps.end()) << "no line for the step in:\n" << run.output;
    Figures f = it->second;
    EXPECT_LE(f["batched_calls"], c.maxBatchedCalls);
    EXPECT_GE(f["unbatched_calls"], 2 * 499) << "the baseline draws each box in both passes";
    EXPECT_GT(f["covered"], kPixels / 5) << "the boxes and the ground fill the view, so equal pictures mean something";
    EXPECT_GE(f["differing"], 0) << "both pictures have the window's size";
    EXPECT_LE(f["differing"], kPixels / 2000) << "largest channel difference " << f["largest"];
    EXPECT_GE(f["changed"], c.minChanged);
  }
  EXPECT_EQ(steps.at("still").at("rebuilds"), 1) << "a still yard builds its batches once over four frames";
}

}  // namespace
