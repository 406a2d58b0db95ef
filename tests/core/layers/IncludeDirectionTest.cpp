// Every #include of the tree against the architecture's directions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/core/layers/IncludeRules.h"

namespace openride::layers {
namespace {

namespace fs = std::filesystem;

// Compares the last extension with its dot and in lower case; a file without one is not a source.
bool isSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

TEST(IncludeDirectionTest, EveryIncludeOfTheTreeFollowsTheLayers) {
  const fs::path root = OPENRIDE_SOURCE_DIR;
  std::vector<std::string> scanned;
  std::vector<std::string> problems;
  for (const char* top : {"core", "game", "platform", "app", "services", "tests", "bench"}) {
    // The directory iterator throws on a missing folder, so a tree without one of these is skipped
    // here.
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      // The rules match prefixes such as "platform/bullet/", so the path must be relative to the
      // root and use forward slashes on every system.
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      for (std::string& p : checkSource(file, text.str())) problems.push_back(std::move(p));
      scanned.push_back(file);
    }
  }
  // The walk found the tree (a wrong root would pass with nothing to check).
  EXPECT_NE(std::find(scanned.begin(), scanned.end(), "core/reflect/FieldCodec.h"), scanned.end());
  EXPECT_NE(std::find(scanned.begin(), scanned.end(), "game/bike/fisicaBIKES.cpp"), scanned.end());
  // Joined into one message, so a single run shows each forbidden include with its file and line.
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

}  // namespace
}  // namespace openride::layers
