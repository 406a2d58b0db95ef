// The start scene's Loading on the headless platform: the consent it records,
// the pause an unanswered consent would cause, and the delayed first load.
#include <gtest/gtest.h>

#include "core/input/Application.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/Settings.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"
#include "game/ads/Loading.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride::ads {
namespace {

using prefs::Preferences;
constexpr float kFrame = 1.0f / 60;

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Preferences::install(nullptr);
    platform = installHeadless(engine);
    engine.scenes().add("Start", [](Scene&) { return true; });
    // Scenes are numbered in the order they are added, which makes Menu index 1, the one Loading
    // goes to.
    engine.scenes().add("Menu", [](Scene&) { return true; });
    ASSERT_TRUE(engine.scenes().loadNow("Start"));
  }
  // The settings are shared by the whole process, so an address set by one test must not reach the
  // next.
  void TearDown() override { Settings::clear(); }

  // Runs one frame so that the component's start is over when this returns; the timed tests count
  // that frame as elapsed.
  Loading& start() {
    loading = &engine.createObject("Loading").addComponent<Loading>();
    engine.runFrame(kFrame);
    return *loading;
  }

  Engine engine;
  std::unique_ptr<HeadlessPlatform> platform;
  Loading* loading = nullptr;
};

TEST_F(LoadingTest, EveryStartRecordsAcceptanceRunsAtFullSpeedAndAimsFor60Frames) {
  // The three starting values all differ from the expected ones, so a start that did nothing would
  // fail. The -5 below is neither stored choice and shows up if the key is missing.
  Preferences::setInt("npa", 1);  // declined on an earlier run
  engine.time().setScale(0);
  input::Application::setTargetFrameRate(-1);
  start();
  EXPECT_EQ(Preferences::getInt("npa", -5), 0);
  EXPECT_EQ(engine.time().scale(), 1.0f);
  EXPECT_EQ(input::Application::targetFrameRate(), 60);
}

TEST_F(LoadingTest, TheFirstSceneLoadsAfterTheDelayAndNotBefore) {
  start();
  // `start()` has already used one frame, so this stops at 1.9 seconds and the next run at 2.1, on
  // either side of the delay.
  engine.runFor(1.9f - kFrame, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Start");
  engine.runFor(0.2f, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Menu");  // build index 1
}

TEST_F(LoadingTest, DeclineAndAcceptButtonsStoreTheChoiceAndResume) {
  Loading& l = start();
  struct Case {
    const char* button;
    int npa;
  };
  for (const Case& k : {Case{"OnUserClickCancel", 1}, Case{"OnUserClickAccept", 0}}) {
    SCOPED_TRACE(k.button);
    engine.time().setScale(0);
    ASSERT_TRUE(l.callOperation(k.button));
    EXPECT_EQ(Preferences::getInt("npa", -5), k.npa);
    EXPECT_EQ(engine.time().scale(), 1.0f);
  }
}

TEST_F(LoadingTest, TheConsentCheckPausesOnlyWhileNoChoiceIsStored) {
  Loading& l = start();
  // The start recorded acceptance, so the check a second later does not pause.
  engine.runFor(1.1f, kFrame);
  EXPECT_EQ(engine.time().scale(), 1.0f);
  Preferences::deleteKey("npa");
  l.CheckForGDPR();
  EXPECT_EQ(engine.time().scale(), 0.0f);
  // Paused, the delayed load waits for the choice.
  engine.runFor(3.0f, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Start");
  l.OnUserClickCancel();
  // Only the first frame and the 1.1 seconds before the pause count towards the delay. One more
  // second brings that to about 2.1, so the load is due without the 3 paused seconds.
  engine.runFor(1.0f, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Menu");
}

TEST_F(LoadingTest, ThePrivacyButtonOpensTheConfiguredAddress) {
  Settings::set("privacyPolicyUrl", "https://openride.example/privacidade");
  start().OnUserClickPrivacyPolicy();
  ASSERT_EQ(platform->openedUrls().size(), 1u);
  EXPECT_EQ(platform->openedUrls()[0], "https://openride.example/privacidade");
}

}  // namespace
}  // namespace openride::ads
