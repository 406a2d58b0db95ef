/*
 * Loads animation clips from JSON files under the content root and checks what comes back, both
 * straight from the loader and through an Animator whose state names a file. The fixture points
 * the content root at a temporary folder and empties the clip cache, and each test writes its
 * files there before loading them. Bad files must give an error that says why, while an animator
 * falls back to the clip held in its state.
 */
#include "core/anim/AnimationClipFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RigFixture.h"
#include "core/anim/Animator.h"
#include "core/log/Log.h"
#include "core/reflect/SceneFiles.h"
#include "tests/support/TempFolder.h"

namespace openride::test {
namespace {

// A content folder of its own, with an animations/ folder to write clips into.
class AnimationClipFilesTest : public RigFixture {
 protected:
  AnimationClipFilesTest() {
    // Opening a file for writing creates no folders, so this one must exist before write() is
    // called.
    std::filesystem::create_directories(root_ / "animations");
    Content::setRoot(root_.string());
    anim::AnimationClipFiles::clearCache();
  }
  ~AnimationClipFilesTest() override {
    // The root and the cache are static and outlive the test, so both are reset here as well, or a
    // later test could be handed a clip loaded from this folder.
    Content::setRoot("content");
    anim::AnimationClipFiles::clearCache();
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / "animations" / (name + ".json")) << text;
  }

  TempFolder folder_{"anim"};
  // Members are initialised in the order they are declared, so folder_ must stay above root_.
  const std::filesystem::path root_ = folder_.root();
};

TEST_F(AnimationClipFilesTest, AStateNamingAClipFilePlaysIt) {
  // Keys out of order in the file: they are put in time order.
  write("kick", R"({"length": 1, "loop": false, "tracks": [
      {"path": "Hips/Thigh", "euler": [{"time": 1, "value": [60, 0, 0]}, {"time": 0, "value": [0, 0, 0]}]}]})");
  auto clip = anim::AnimationClipFiles::load("kick");
  ASSERT_TRUE(clip) << clip.error().message;
  EXPECT_EQ(clip.value()->name, "kick");
  EXPECT_EQ(clip.value()->tracks.at(0).euler.front().time, 0.0f);

  auto& animator = rider->addComponent<anim::Animator>();
  anim::AnimatorState kick;
  kick.name = "Kick";
  kick.clipFile = "kick";
  animator.addState(kick);
  // The first frame shows time 0, so eleven frames make ten steps of 0.05 s, and half way from 0
  // to 60 degrees is 30.
  engine.runFrames(11, 0.05f);  // 0.5 s
  EXPECT_NEAR(thigh->localEuler().x, 30, 0.05f);
}

TEST_F(AnimationClipFilesTest, BadFilesAndNamesAreRefusedWithTheReason) {
  write("broken", R"({"length": 1, "tracks": [ )");
  write("wrongField", R"({"length": "long", "trcks": []})");
  struct Case {
    const char* name;
    const char* fragment;  // of the error message
  };
  // wrongField is listed twice because its one message must name both faults: the text given as
  // length and the unknown field.
  const Case cases[] = {
      {"missing", "cannot be opened"},
      {"broken", "not valid JSON"},
      {"wrongField", "expects a number"},
      {"wrongField", "trcks"},
      {"../templates/rider", "not a name under animations/"},
      {"/etc/passwd", "not a name under animations/"},
  };
  for (const Case& c : cases) {
    auto clip = anim::AnimationClipFiles::load(c.name);
    ASSERT_FALSE(clip) << c.name;
    EXPECT_NE(clip.error().message.find(c.fragment), std::string::npos) << c.name << ": " << clip.error().message;
  }

  // An animator whose clip file can't be read says so and plays the state's own clip.
  log::Capture capture;
  auto& animator = rider->addComponent<anim::Animator>();
  anim::AnimatorState s;
  s.name = "Idle";
  s.clipFile = "missing";
  s.clip.eulerKey("Hips", 0, {0, 90, 0});
  animator.addState(s);
  engine.runFrame(0.05f);
  EXPECT_TRUE(capture.contains("state `Idle`", log::Level::Error));
  EXPECT_TRUE(approxEqual(hips->localRotation(), Quat::euler(0, 90, 0)));
}

}  // namespace
}  // namespace openride::test
