// Required references checked once at set-up, and handles reached through
// after their target died.
#include <gtest/gtest.h>

#include <string>

#include "core/log/Log.h"
#include "core/scene/Engine.h"

using namespace openride;

namespace {

class Wheeled : public Component {
 public:
  OPENRIDE_COMPONENT(Wheeled)
  Ref<SceneObject> front;
  Ref<SceneObject> rear;
  int updates = 0;
  // The names given here are what the log line prints, so they can differ from the member names.
  // The check runs in onStart, which leaves the caller time to fill the fields after addComponent.
  void onStart() override { requireFields({{"geometry.front", front}, {"geometry.rear", rear}}); }
  void onUpdate() override { ++updates; }
};

TEST(RequiredFields, OneLocatedLineNamesEveryEmptyFieldAndTheComponentStops) {
  struct Case {
    bool front, rear;
    const char* line;  // empty: no error, the component runs
  };
  const Case cases[] = {
      {true, true, ""},
      {true, false, "/Bike/Body: Wheeled: field `geometry.rear` is empty"},
      {false, true, "/Bike/Body: Wheeled: field `geometry.front` is empty"},
      {false, false, "/Bike/Body: Wheeled: fields `geometry.front`, `geometry.rear` are empty"},
  };
  for (const Case& c : cases) {
    Engine engine;
    SceneObject& bike = engine.createObject("Bike");
    SceneObject& body = engine.createObject("Body", &bike.transform());
    SceneObject& wheel = engine.createObject("Wheel", &bike.transform());
    auto& w = body.addComponent<Wheeled>();
    if (c.front) w.front = &wheel;
    if (c.rear) w.rear = &wheel;
    log::Capture capture;
    // The first frame runs onStart and then onUpdate, so a component that passes the check counts
    // three updates in three frames.
    engine.runFrames(3, 1.0f / 60);
    const std::string expected = c.line;
    if (expected.empty()) {
      EXPECT_TRUE(capture.texts(log::Level::Error).empty());
      EXPECT_TRUE(w.enabled());
      EXPECT_EQ(w.updates, 3);
    } else {
      EXPECT_EQ(capture.texts(log::Level::Error), std::vector<std::string>{expected}) << "logged once, not every frame";
      EXPECT_FALSE(w.enabled());
      // Zero shows that the failed check stops the component before the update of that same first
      // frame.
      EXPECT_EQ(w.updates, 0) << expected;
    }
  }
}

TEST(RequiredFields, AReferenceToADestroyedObjectCountsAsEmpty) {
  Engine engine;
  SceneObject& wheel = engine.createObject("Wheel");
  auto& w = engine.createObject("Bike").addComponent<Wheeled>();
  w.front = &wheel;
  w.rear = &wheel;
  // Disabling it before the first frame holds back onStart, so the field check happens after the
  // wheel is gone.
  w.setEnabled(false);  // not started yet: its wheel goes first
  engine.runFrame(1.0f / 60);
  engine.destroy(wheel);
  // The destroy request is carried out by the time this frame ends; the component still holds both
  // handles, now dead.
  engine.runFrame(1.0f / 60);
  log::Capture capture;
  // Enabling lets onStart run in the next frame. The capture is already open by then, so it sees
  // the error.
  w.setEnabled(true);
  engine.runFrame(1.0f / 60);
  EXPECT_TRUE(capture.contains("/Bike: Wheeled: fields `geometry.front`, `geometry.rear` are empty", log::Level::Error));
  EXPECT_FALSE(w.enabled());
}

#ifndef NDEBUG
TEST(RefDeathTest, ReachingThroughADeadHandleStopsADebugBuild) {
  // In this style the child process runs the test binary again from its start instead of
  // continuing from a fork, which is the sounder choice when threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Engine engine;
        SceneObject& o = engine.createObject("Gone");
        Ref<SceneObject> ref(o);
        engine.destroy(o);
        engine.runFrame(1.0f / 60);
        (void)ref->name();
      },
      "Ref dereferenced after its target was destroyed");
}

#endif

}  // namespace
