// Keys by frame, the browser hand-off, the version, and focus.
#include <gmock/gmock.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/input/Application.h"
#include "core/input/Input.h"
#include "core/scene/Engine.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/TempFolder.h"

namespace openride {
namespace {

// Drives the input facade, the application calls and the browser hand-off without a window. Most
// tests install a headless platform into an engine, queue events on its script with a time in
// seconds and then run frames; an event takes effect on the first frame whose clock has reached
// its time. The static Input and Screen calls answer from that installed platform. The last test
// needs no engine and starts a real child process through PosixShell.
TEST(InputFacade, KeysAreHeldAndWentDownOnlyOnTheirFirstFrame) {
  Engine engine;
  auto p = installHeadless(engine);
  EXPECT_FALSE(input::Input::key(input::Key::W));
  p->script().keyDown(0.06, input::keyFromName("w"));
  // Six floating-point steps of 1/60 can land a hair under 0.1, so the release is set slightly
  // earlier to fall on the sixth frame.
  p->script().keyUp(0.1 - 1e-6, input::Key::W);
  engine.runFrame(1.f / 60);
  EXPECT_FALSE(input::Input::key("W"));
  engine.runFrames(3, 1.f / 60);  // t = 0.067: pressed on this frame
  EXPECT_TRUE(input::Input::key("W"));
  EXPECT_TRUE(input::Input::keyDown("W"));
  engine.runFrame(1.f / 60);
  EXPECT_TRUE(input::Input::key(input::Key::W));
  EXPECT_FALSE(input::Input::keyDown(input::Key::W)) << "went down only once";
  engine.runFrame(1.f / 60);  // t = 0.1
  EXPECT_FALSE(input::Input::key(input::Key::W));
  EXPECT_TRUE(input::Input::keyUp(input::Key::W));

  struct Name {
    const char* name;
    input::Key key;
  };
  for (Name n : {Name{"Space", input::Key::Space}, Name{"left", input::Key::Left}, Name{"Escape", input::Key::Escape},
                 Name{"R", input::Key::R}, Name{"5", input::Key::Digit5}, Name{"Return", input::Key::Enter}, Name{"Nope", input::Key::Unknown}}) {
    EXPECT_EQ(input::keyFromName(n.name), n.key) << n.name;
    if (n.key != input::Key::Unknown) {
      // The trip starts from the key because several names may lead to one: "Return" gives Enter,
      // whatever name Enter itself reports.
      EXPECT_EQ(input::keyFromName(input::keyName(n.key)), n.key);
    }
  }
}

TEST(InputFacade, TouchesAndScreenComeFromTheInstalledPlatform) {
  Engine engine;
  EXPECT_EQ(input::Input::touchCount(), 0) << "no platform: nothing touches";
  auto p = installHeadless(engine, {640, 480});
  EXPECT_EQ(input::Screen::width(), 640);
  EXPECT_EQ(input::Screen::height(), 480);
  p->script().pointerPress(0, 4, {100, 200});
  engine.runFrame(0.016f);
  ASSERT_EQ(input::Input::touchCount(), 1);
  EXPECT_EQ(input::Input::touch(0).id, 4);
  EXPECT_EQ(input::Input::touch(0).phase, input::FingerPhase::Down);
  p->script().pointerDrag(0, 4, {130, 200});
  engine.runFrame(0.016f);
  EXPECT_EQ(input::Input::touch(0).delta, Vec2(30, 0));
  EXPECT_EQ(input::Input::touch(0).phase, input::FingerPhase::Moving);
  p->script().pointerRelease(0, 4, {130, 200});
  engine.runFrame(0.016f);
  EXPECT_EQ(input::Input::touch(0).phase, input::FingerPhase::Up);
  // A lifted finger stays listed for one frame with phase Up, so a reader that polls once a frame
  // sees the end.
  engine.runFrame(0.016f);
  EXPECT_EQ(input::Input::touchCount(), 0);
}

// Keeps the calls in order, so a repeated or missing notice shows as well as a wrong one.
struct FocusWatcher : Component {
  std::vector<bool> seen;
  void onFocus(bool has) override { seen.push_back(has); }
};

TEST(InputFacade, ScriptedFocusChangesReachTheComponents) {
  Engine engine;
  auto p = installHeadless(engine);
  FocusWatcher& w = engine.createObject("Watcher").addComponent<FocusWatcher>();
  p->script().focus(0.05, false);
  p->script().focus(0.2, true);
  // Six frames of 0.02 reach 0.12, past the loss at 0.05; the ten after them reach 0.32, past the
  // return at 0.2.
  engine.runFrames(6, 0.02f);
  EXPECT_FALSE(engine.hasFocus());
  engine.runFrames(10, 0.02f);
  EXPECT_TRUE(engine.hasFocus());
  EXPECT_EQ(w.seen, (std::vector<bool>{false, true}));
}

TEST(ApplicationTest, VersionIsTheProjectVersion) { EXPECT_EQ(input::Application::version(), "0.1.0"); }

TEST(ApplicationTest, HeadlessRunsRecordAddressesAndRefuseNonWebOnes) {
  Engine engine;
  auto p = installHeadless(engine);
  EXPECT_TRUE(input::Application::openInBrowser("https://example.org/privacy?a=1&b=2"));
  EXPECT_FALSE(input::Application::openInBrowser("--help"));
  EXPECT_FALSE(input::Application::openInBrowser("/etc/passwd"));
  EXPECT_FALSE(input::Application::openInBrowser("file:///etc/passwd"));
  EXPECT_THAT(p->openedUrls(), ::testing::ElementsAre("https://example.org/privacy?a=1&b=2"));
  input::Application::quit();
  EXPECT_TRUE(engine.quitRequested());
  input::Application::setTargetFrameRate(60);
  EXPECT_EQ(input::Application::targetFrameRate(), 60);
  // Zero is not kept as a rate: it reads back as -1.
  input::Application::setTargetFrameRate(0);
  EXPECT_EQ(input::Application::targetFrameRate(), -1);
}

TEST(PosixShellTest, TheBrowserGetsTheAddressAsItsOneArgumentWithNoShellInBetween) {
  const test::TempFolder folder("shell");
  const std::filesystem::path dir = folder.root();
  auto opener = dir / "fake-browser";
  auto out = dir / "args.txt";
  auto pwned = dir / "pwned";
  {
    // The block closes the script before it is started, since Linux refuses to execute a file that
    // is still open for writing.
    std::ofstream s(opener);
    // The script writes its argument count and first argument to a temporary name and renames it,
    // so the wait below, which looks only for the file's existence, cannot read a half-written
    // one.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
      << out.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  PosixShell shell(opener.string());
  // A shell would split this at the space and run the touch after the semicolon, which would
  // create the pwned file; passed as one argument, it stays plain text.
  const std::string address = "https://example.org/a b?x=1;touch " + pwned.string() + "&$(id)";
  ASSERT_TRUE(shell.openInBrowser(address));
  // The call may return before the script has finished, hence the wait. If the file never appears,
  // the loop ends after 20 seconds and the comparison fails on an empty text.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(pwned));

  PosixShell missing("/nonexistent/browser");
  EXPECT_THAT(missing.openInBrowser("https://example.org").message(),
              ::testing::HasSubstr("could not start /nonexistent/browser"));
}

}  // namespace
}  // namespace openride
