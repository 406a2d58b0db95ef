// The windowed game: it refuses to run without a display, ends at --frames
// and --seconds, keeps to its frame rate, quits on Ctrl+Q and on the close
// button, and leaves the player's saved preferences alone in tool runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/prefs/Preferences.h"
#include "platform/sqlite/SqlitePreferenceStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace openride {
namespace {

namespace fs = std::filesystem;

// The game without its embedded services: these runs are about the window,
// and a run that ends within milliseconds of starting them is the services'
// own case.
std::vector<std::string> game(std::vector<std::string> args) {
  args.insert(args.begin(), {OPENRIDE_GAME_BINARY, "--set", "servicesAddress=off"});
  return args;
}

std::vector<std::string> underVirtualDisplay(std::vector<std::string> args) {
  args.insert(args.begin(), {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"});
  return args;
}

// The player's data folder of a run, wherever the defaults would put it.
struct PlayerHome {
  test::TempFolder folder{"home"};
  test::ChildOptions options() const {
    test::ChildOptions o;
    o.environment["HOME"] = folder / "home";
    o.environment["XDG_DATA_HOME"] = folder / "xdg";
    return o;
  }
  // Only the game's folders: the GL driver keeps its shader cache in HOME too.
  bool touched() const {
    return fs::exists(folder / "home/.local/share/openride") || fs::exists(folder / "xdg/openride");
  }
};

TEST(WindowedGame, WithoutADisplaySaysSoSuggestsHeadlessAndFails) {
  PlayerHome home;
  test::ChildOptions o = home.options();
  o.environment["DISPLAY"] = std::nullopt;
  o.environment["WAYLAND_DISPLAY"] = std::nullopt;
  o.environment["SDL_VIDEODRIVER"] = std::nullopt;
  o.timeLimit = std::chrono::seconds(60);
  test::ChildRun run = test::runChild(game({}), o);
  ASSERT_FALSE(run.timedOut) << "the game ran on with no display:\n" << run.output;
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST(WindowedGame, FramesAndSecondsEndTheRun) {
  if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  for (std::vector<std::string> limit : {std::vector<std::string>{"--frames", "30"}, {"--seconds", "1"}}) {
    PlayerHome home;
    test::ChildRun run = test::runChild(underVirtualDisplay(game(limit)), home.options());
    ASSERT_FALSE(run.timedOut) << limit[0] << " did not end the windowed run:\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("scene `Start` loaded"), std::string::npos) << "it ran no scene:\n" << run.output;
    EXPECT_EQ(run.output.find("ALSA"), std::string::npos) << "the sound device's probes reached stderr:\n"
                                                          << run.output;
    EXPECT_FALSE(home.touched()) << limit[0] << " wrote the player's preferences";
  }
}

TEST(WindowedGame, ScreenshotsKeepThePreferencesInMemoryUnlessGivenAFolder) {
  if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  PlayerHome home;
  const std::string png = home.folder / "shot.png";
  test::ChildRun run = test::runChild(
      underVirtualDisplay(game({"--screenshot", png, "--frames", "2"})), home.options());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(png));
  EXPECT_FALSE(home.touched()) << "the screenshot run wrote the player's preferences";

  // Asked for a folder, the same run keeps its preferences there.
  const std::string data = home.folder / "data";
  run = test::runChild(underVirtualDisplay(game({"--screenshot", png, "--frames", "2", "--data", data})),
                       home.options());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::exists(fs::path(data) / SqlitePreferenceStore::kFileName));
  EXPECT_FALSE(home.touched());
}

struct ProbeRun {
  int exitCode = -1;
  int frames = -1;
  double loopSeconds = 0;
  int storedFrames = -1;
  std::string output;
};

ProbeRun runProbe(const std::string& events) {
  test::TempFolder data("quit-probe");
  test::ChildRun run = test::runChild(underVirtualDisplay({OPENRIDE_QUIT_PROBE, events, data.path()}));
  ProbeRun p;
  p.exitCode = run.exitCode;
  p.output = run.output;
  const auto at = run.output.find("frames ");
  if (at != std::string::npos) std::sscanf(run.output.c_str() + at, "frames %d in %lf s", &p.frames, &p.loopSeconds);
  // What the run left in its store, read the way the next run would.
  auto previous = prefs::Preferences::install(SqlitePreferenceStore::open(data.path()));
  p.storedFrames = prefs::Preferences::getInt("framesRun", -1);
  prefs::Preferences::install(std::move(previous));
  return p;
}

TEST(WindowedGame, CtrlQAndTheCloseButtonQuitOtherKeysDoNot) {
  if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  struct Case {
    std::string events;
    bool quits;
  };
  const std::vector<Case> cases = {{"ctrl+q", true}, {"close", true}, {"q", false}, {"ctrl", false}, {"none", false}};
  for (const Case& c : cases) {
    ProbeRun p = runProbe(c.events);
    ASSERT_EQ(p.exitCode, 0) << c.events << ":\n" << p.output;
    if (c.quits) EXPECT_LE(p.frames, 3) << c.events << " did not quit the window";
    else EXPECT_EQ(p.frames, 120) << c.events << " ended the run";
    EXPECT_EQ(p.storedFrames, p.frames) << c.events << ": the last frame's preference was not saved";
  }
}

TEST(WindowedGame, KeepsToSixtyFramesASecondWhenTheGameSetsNoRate) {
  if (!test::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  ProbeRun p = runProbe("none");
  ASSERT_EQ(p.frames, 120) << p.output;
  // 120 frames at 60 a second take two seconds; a loop that spins draws them
  // in a fraction of that on this small window.
  EXPECT_GT(p.loopSeconds, 1.8) << "the window ran " << p.frames / p.loopSeconds << " frames a second";
  EXPECT_LT(p.loopSeconds, 20.0);
}

}  // namespace
}  // namespace openride
