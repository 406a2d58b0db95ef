// Ten crashes on the test track, scripted with the committed scenario
// content/scenarios/crashes.json: the bike is stood on its tail, the rider is
// thrown off into a ragdoll, the R key puts the rider back and the 5 s of
// grace pass before the next one. The rider's screen buttons go through the
// pointer path: a trick chosen before the first crash is dropped by it, and
// the camera button does nothing while the rider is off.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "core/log/Log.h"
#include "tests/support/GameContentWorld.h"

namespace openride {
namespace {

using Json = nlohmann::json;

class CrashScenarioTest : public ::testing::Test, protected test::GameContentWorld {
 protected:
  static void SetUpTestSuite() { registerContentTypes(); }
  void SetUp() override { ASSERT_TRUE(sceneListRegistered); }
};

TEST_F(CrashScenarioTest, TenCrashesEachWithOneRagdollThatGoesAtTheRespawn) {
  log::Capture log;
  std::stringstream out;
  const int exitCode = app::runScenario(engine, *platform, "content/scenarios/crashes.json", "TestTrack", out);
  // Two ragdolls at once would make the watched name "Ragdoll" pick no single
  // object, which the runner reports as an error line.
  ASSERT_EQ(exitCode, 0) << out.str().substr(0, 2000);
  EXPECT_EQ(log.texts(log::Level::Error), std::vector<std::string>{});

  int crashes = 0;
  bool wasOff = false;
  bool trickChosen = false;
  int framesOffWithRagdoll = 0, framesOff = 0, framesOnWithRagdoll = 0;
  Json last;
  for (std::string text; std::getline(out, text);) {
    const Json line = Json::parse(text);
    ASSERT_FALSE(line.contains("error")) << text;
    const Json& w = line["watch"];
    const bool off = w["CairdaBAKES.dislodged"].get<bool>();
    const bool ragdoll = w["Object:Ragdoll.active"] == true;
    if (off && !wasOff) ++crashes;
    if (!off && w["TricksController.Active"] == 0) trickChosen = true;
    if (off) {
      ++framesOff;
      if (ragdoll) ++framesOffWithRagdoll;
      // The crash steps run in the frame after the crash is decided.
      if (wasOff) {
        EXPECT_EQ(w["TricksController.Active"], -1) << "a crash drops the trick, at " << line["t"];
      }
      EXPECT_EQ(w["TrocarCamera.isCamera1Active"], true) << "the camera switched while thrown off, at " << line["t"];
    } else if (ragdoll) {
      ++framesOnWithRagdoll;
    }
    wasOff = off;
    last = line;
  }
  EXPECT_EQ(crashes, 10);
  EXPECT_TRUE(trickChosen) << "the trick button never reached the bike";
  // The ragdoll appears in the frame after the crash and goes at the end of the respawn's frame.
  EXPECT_GE(framesOffWithRagdoll, framesOff - 2 * crashes);
  EXPECT_LE(framesOnWithRagdoll, crashes) << "a ragdoll outlived its respawn";
  EXPECT_EQ(last["watch"]["TrocarCamera.isCamera1Active"], false) << "on the bike again, the camera button switches";
}

}  // namespace
}  // namespace openride
