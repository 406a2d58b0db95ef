/*
 * Drives coroutines and delayed calls through an Engine by hand-stepped frames and reads what they
 * did from a record kept by the test component. A routine runs at once up to its first wait, and
 * later frames resume it when its time, frame, condition or task is ready. The checks sit between
 * frames, so each one shows which frame let a routine go on. Results from another thread also wait
 * for a frame before a routine sees them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/time/Routine.h"

using namespace openride;

namespace {

class Runner : public Component {
 public:
  std::vector<std::string> steps;
  int calls = 0;
  // Delayed calls find their target by this name, so it has to be defined before invoke("Ping",
  // ...) comes due.
  Runner() { defineOperation<>("Ping", std::function<void()>([this] { ++calls; })); }

  Routine gameAndReal() {
    steps.push_back("begin");
    co_await WaitSeconds{1.0f};
    steps.push_back("game");
    co_await WaitRealSeconds{1.0f};
    steps.push_back("real");
  }
  Routine realOnly() {
    co_await WaitRealSeconds{0.5f};
    steps.push_back("real");
  }
  Routine frames() {
    co_await NextFrame{};
    steps.push_back("f1");
    co_await NextFrame{};
    steps.push_back("f2");
  }
  Routine forever() {
    for (;;) {
      co_await NextFrame{};
      steps.push_back("tick");
    }
  }
  // The task is taken by value so that it lives in the coroutine frame across the suspension.
  // Failure arrives as a Result rather than an exception, and both outcomes are recorded.
  Routine awaitTask(Task<int> t) {
    Result<int> r = co_await t;
    steps.push_back(r.ok() ? "value " + std::to_string(r.value()) : "error " + r.error().message);
  }
  // The pointer is read again after the call has returned, so the flag must outlive the wait.
  Routine condition(bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    steps.push_back("cond");
  }
};

TEST(Routines, RunToFirstWaitThenResume) {
  Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  r.startRoutine(r.gameAndReal());
  EXPECT_EQ(r.steps, (std::vector<std::string>{"begin"}));
  engine.runFor(0.9f, 0.1f);
  EXPECT_EQ(r.steps.size(), 1u);
  // 0.9 + 0.2 = 1.1 s, past the one-second game wait. The real wait starts counting when this one
  // ends, so it needs the further 1.1 s below.
  engine.runFor(0.2f, 0.1f);
  EXPECT_EQ(r.steps.back(), "game");
  engine.runFor(1.1f, 0.1f);
  EXPECT_EQ(r.steps.back(), "real");
  // A routine that has run to its end leaves the engine's list by itself.
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST(Routines, TimeScaleZeroStopsGameWaitsNotRealWaits) {
  Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  engine.time().setScale(0);
  r.startRoutine(r.gameAndReal());
  r.startRoutine(r.realOnly());
  engine.runFor(5.0f, 0.1f);
  // "real" comes from realOnly; gameAndReal is still held at its game wait and has not reached its
  // own real wait.
  EXPECT_EQ(r.steps, (std::vector<std::string>{"begin", "real"}));
  engine.time().setScale(1);
  // The five seconds at scale 0 added nothing to the game wait, so it still needs its full second.
  engine.runFor(1.1f, 0.1f);
  EXPECT_EQ(r.steps.back(), "game");
}

TEST(Routines, NextFrameAndCondition) {
  Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  bool flag = false;
  r.startRoutine(r.frames());
  r.startRoutine(r.condition(&flag));
  engine.runFrame(0.01f);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"f1"}));
  engine.runFrame(0.01f);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"f1", "f2"}));
  flag = true;
  // The flag changed between frames, and the next frame's test of the condition picks it up.
  engine.runFrame(0.01f);
  EXPECT_EQ(r.steps.back(), "cond");
}

TEST(Routines, StopWithTheirObjectOrOnRequest) {
  Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  // The returned pointer is the handle for stopping this one routine.
  Routine* token = r.startRoutine(r.forever());
  engine.runFrames(2, 0.01f);
  EXPECT_EQ(r.steps.size(), 2u);
  r.stopRoutine(token);
  engine.runFrames(2, 0.01f);
  EXPECT_EQ(r.steps.size(), 2u);

  auto& victim = engine.createObject("V").addComponent<Runner>();
  victim.startRoutine(victim.forever());
  engine.runFrame(0.01f);
  // The count covers the whole engine; the routine stopped above no longer adds to it.
  EXPECT_EQ(engine.routines().count(), 1u);
  victim.object().setActive(false);  // hiding the object ends its routines
  engine.runFrame(0.01f);
  EXPECT_EQ(engine.routines().count(), 0u);

  auto& third = engine.createObject("T").addComponent<Runner>();
  third.startRoutine(third.forever());
  engine.destroy(third.object());
  engine.runFrames(3, 0.01f);
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST(Routines, AwaitTaskCompletedFromAnotherThread) {
  Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  TaskSource<int> ok, bad;
  r.startRoutine(r.awaitTask(ok.task()));
  r.startRoutine(r.awaitTask(bad.task()));
  std::thread worker([&] {
    ok.complete(42);
    bad.fail("lobby", "lobby not found", 404);
  });
  // Joining first means both results have been handed over, so the empty record below shows that
  // they wait for a frame, not that the worker was slow.
  worker.join();
  EXPECT_TRUE(r.steps.empty());  // nothing arrives off the main thread
  engine.runFrame(0.01f);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"value 42", "error lobby not found"}));
}

TEST(DelayedCalls, RunAfterDelayAndCancel) {
  Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  r.invoke("Ping", 0.5f);
  EXPECT_TRUE(r.isInvoking("Ping"));
  engine.runFor(0.45f, 0.05f);
  EXPECT_EQ(r.calls, 0);
  engine.runFor(0.1f, 0.05f);
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(r.isInvoking());

  r.invoke("Ping", 0.2f);
  r.cancelInvoke("Ping");
  engine.runFor(0.5f, 0.05f);
  EXPECT_EQ(r.calls, 1);

  r.invokeRepeating("Ping", 0.1f, 0.1f);
  engine.runFor(0.52f, 0.02f);
  // Calls fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s. The run goes one 0.02 s frame further, so
  // rounding cannot lose the fifth; the leading 1 is the earlier single call.
  EXPECT_EQ(r.calls, 1 + 5);
  // Without a name this cancels whatever is pending; the repeat would otherwise go on.
  r.cancelInvoke();

  log::Capture logs;
  r.invoke("Nope", 0);
  engine.runFrame(0.02f);
  EXPECT_TRUE(logs.contains("no operation `Nope`", log::Level::Error));
}

}  // namespace
