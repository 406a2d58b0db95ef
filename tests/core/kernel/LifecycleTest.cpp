/*
 * Runs a real engine frame by frame and checks when components get their callbacks, and how long
 * objects live. A recording component appends each callback to one global log, which the fixture
 * clears before each test. Creating, showing and hiding objects log at once, while start, physics,
 * update and late update need a frame to run. Tests therefore clear the log between the set-up and
 * the step they examine. Later tests check scene loads, lookups, transforms and time directly
 * through the engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene/Engine.h"

using namespace openride;

namespace {

std::vector<std::string> g_events;

class Recorder : public Component {
 public:
  // Tests set this after addComponent returns, so on an active object create and enable are still
  // logged as "r", and later callbacks under the new id.
  std::string id = "r";
  void onCreate() override { g_events.push_back(id + ".create"); }
  void onEnable() override { g_events.push_back(id + ".enable"); }
  void onStart() override { g_events.push_back(id + ".start"); }
  void onUpdate() override { g_events.push_back(id + ".update"); }
  void onPhysicsStep() override { g_events.push_back(id + ".physics"); }
  void onLateUpdate() override { g_events.push_back(id + ".late"); }
  void onDisable() override { g_events.push_back(id + ".disable"); }
  void onDestroy() override { g_events.push_back(id + ".destroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  Engine engine;
};

TEST_F(LifecycleTest, CreatedEnabledStartedBeforeFirstUpdate) {
  SceneObject& o = engine.createObject("A");
  o.addComponent<Recorder>();
  // On an active object, create and enable run inside addComponent, before any frame.
  EXPECT_EQ(g_events, (std::vector<std::string>{"r.create", "r.enable"}));
  g_events.clear();
  engine.runFrame(0.02f);
  // A 0.02 s frame holds exactly one physics step, so physics appears once, between start and
  // update.
  EXPECT_EQ(g_events, (std::vector<std::string>{"r.start", "r.physics", "r.update", "r.late"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesAndStart) {
  SceneObject& o = engine.createObject("A");
  auto& r = o.addComponent<Recorder>();
  r.setEnabled(false);
  g_events.clear();
  // Three frames add up to 0.05 s, enough for two physics steps, so an empty log shows that
  // physics callbacks are skipped too.
  engine.runFrames(3, 1.0f / 60);
  EXPECT_TRUE(g_events.empty());
  r.setEnabled(true);
  engine.runFrame(1.0f / 60);
  EXPECT_EQ(g_events.front(), "r.enable");
  EXPECT_EQ(g_events[1], "r.start");
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilShown) {
  SceneObject& parent = engine.createObject("P");
  parent.setActive(false);
  SceneObject& child = engine.createObject("C", &parent.transform());
  child.addComponent<Recorder>();
  // With a hidden parent even create waits, and running a frame doesn't bring it about.
  EXPECT_TRUE(g_events.empty());
  engine.runFrame(1.0f / 60);
  EXPECT_TRUE(g_events.empty());
  parent.setActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"r.create", "r.enable"}));
  g_events.clear();
  parent.setActive(false);
  // Hiding only disables: the component isn't destroyed.
  EXPECT_EQ(g_events, (std::vector<std::string>{"r.disable"}));
}

TEST_F(LifecycleTest, LateStartersRunInCreationOrder) {
  // B's object is hidden and C is disabled when the first frames run; shown
  // and enabled later (in the other order, after a destroyed neighbour left a
  // gap), each starts then and takes its place between the others.
  std::vector<Recorder*> r;
  std::vector<SceneObject*> objects;
  for (const char* id : {"a", "b", "c", "d", "e"}) {
    objects.push_back(&engine.createObject(id));
    r.push_back(&objects.back()->addComponent<Recorder>());
    r.back()->id = id;
  }
  objects[1]->setActive(false);
  r[2]->setEnabled(false);
  // Starts a, d and e only; b and c are held back.
  engine.runFrames(2, 0.02f);
  engine.destroy(*objects[3]);
  engine.runFrame(0.02f);
  // c comes back before b, so an order based on when components start would put c first.
  r[2]->setEnabled(true);
  objects[1]->setActive(true);
  engine.runFrame(0.02f);
  // Drops the frame in which b and c start, leaving one ordinary frame to compare.
  g_events.clear();
  engine.runFrame(0.02f);
  std::vector<std::string> updates;
  for (const std::string& e : g_events)
    if (e.ends_with(".update")) updates.push_back(e);
  EXPECT_EQ(updates, (std::vector<std::string>{"a.update", "b.update", "c.update", "e.update"}));
}

TEST_F(LifecycleTest, DestructionAtEndOfFrameAndLiveness) {
  SceneObject& o = engine.createObject("A");
  SceneObject& child = engine.createObject("B", &o.transform());
  auto& r = child.addComponent<Recorder>();
  Ref<SceneObject> ref(o);
  Ref<Recorder> comp(r);
  Ref<Transform> childTransform(child.transform());
  engine.runFrame(1.0f / 60);
  g_events.clear();

  // Destroys its victim in the middle of a frame and notes whether the reference still holds right
  // after the call. Once the victim is gone the reference tests false, so later updates do
  // nothing.
  struct Killer : Component {
    Ref<SceneObject> victim;
    bool sawAliveAfterDestroy = false;
    void onUpdate() override {
      if (!victim) return;
      Engine::current().destroy(*victim);
      sawAliveAfterDestroy = victim.alive();  // still there until the frame ends
    }
  };
  auto& k = engine.createObject("K").addComponent<Killer>();
  k.victim = ref;
  engine.runFrame(1.0f / 60);
  EXPECT_TRUE(k.sawAliveAfterDestroy);
  // Only the parent was destroyed, yet references to the child's component and transform go empty
  // with it.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(childTransform);
  EXPECT_EQ(g_events.back(), "r.destroy");
  EXPECT_EQ(engine.findObject("B"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyAndComponentDestroy) {
  SceneObject& o = engine.createObject("A");
  auto& r = o.addComponent<Recorder>();
  Ref<Recorder> comp(r);
  Ref<SceneObject> obj(o);
  engine.destroy(r, 0.5f);
  // At 0.4 s the 0.5 s delay hasn't run out; the next 0.2 s brings the total to 0.6 s and passes
  // it.
  engine.runFor(0.4f, 0.1f);
  EXPECT_TRUE(comp);
  engine.runFor(0.2f, 0.1f);
  EXPECT_FALSE(comp);
  EXPECT_TRUE(obj);  // destroying a component leaves its object
}

TEST_F(LifecycleTest, KeptObjectsSurviveSceneLoads) {
  // Scenes are numbered in the order they are added: "One" is 0 and "Two" is 1, the index that
  // loadAsync and buildIndex use below.
  engine.scenes().add("One", [](Scene& s) {
    s.createObject("InOne").addComponent<Recorder>().id = "one";
    return true;
  });
  engine.scenes().add("Two", [](Scene& s) {
    s.createObject("InTwo");
    return true;
  });
  ASSERT_TRUE(engine.scenes().loadNow("One").ok());
  SceneObject& keeper = engine.createObject("Keeper");
  engine.keepAcrossLoads(keeper);
  Ref<SceneObject> inOne(engine.findObject("InOne"));
  ASSERT_TRUE(inOne);
  // The call only requests the load: the switch happens in the next frame, so the operation isn't
  // done yet.
  auto op = engine.scenes().loadAsync(1);
  EXPECT_FALSE(op->isDone());
  engine.runFrame(1.0f / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->succeeded());
  EXPECT_EQ(engine.scenes().activeName(), "Two");
  EXPECT_FALSE(inOne);
  EXPECT_NE(engine.findObject("Keeper"), nullptr);
  EXPECT_NE(engine.findObject("InTwo"), nullptr);
  EXPECT_EQ(engine.activeScene().buildIndex(), 1);
  // An unknown name comes back as an error status with a message.
  EXPECT_EQ(engine.scenes().load("Nowhere").message(), "scene `Nowhere` is not in the scene list");
}

TEST_F(LifecycleTest, FindByTypeTagAndPath) {
  SceneObject& a = engine.createObject("Bike");
  a.setTag("MOTOS");
  SceneObject& w = engine.createObject("Wheels", &a.transform());
  SceneObject& f = engine.createObject("Front", &w.transform());
  auto& r = f.addComponent<Recorder>();
  EXPECT_EQ(engine.findWithTag("MOTOS"), &a);
  EXPECT_EQ(engine.findObject("Bike/Wheels/Front"), &f);
  EXPECT_EQ(engine.findFirst<Recorder>(), &r);
  EXPECT_EQ(a.componentInSubtree<Recorder>(), &r);
  // The search upwards begins at the object itself, since the recorder sits on f.
  EXPECT_EQ(f.componentInParents<Recorder>(), &r);
  EXPECT_EQ(a.transform().find("Wheels/Front"), &f.transform());
  // Hiding the middle object hides Front below it, so searches skip the recorder unless the flag
  // asks for inactive objects too.
  w.setActive(false);
  EXPECT_EQ(engine.findFirst<Recorder>(), nullptr);
  EXPECT_EQ(engine.findFirst<Recorder>(true), &r);
  EXPECT_EQ(a.componentInSubtree<Recorder>(), nullptr);
  EXPECT_EQ(a.componentInSubtree<Recorder>(true), &r);
}

TEST_F(LifecycleTest, TransformsComposeThroughParents) {
  SceneObject& p = engine.createObject("P");
  p.transform().setPosition({10, 0, 0});
  p.transform().setRotation(Quat::euler(0, 90, 0));
  p.transform().setLocalScale({2, 2, 2});
  SceneObject& c = engine.createObject("C", &p.transform());
  c.transform().setLocalPosition({0, 0, 1});
  // The parent's scale makes (0, 0, 1) into (0, 0, 2), its 90 degree turn about y makes that (2,
  // 0, 0), and its position adds 10 to x.
  EXPECT_TRUE(approxEqual(c.transform().position(), {12, 0, 0}, 1e-4f));
  EXPECT_TRUE(approxEqual(p.transform().toLocalPoint({12, 0, 0}), {0, 0, 1}, 1e-4f));
  c.transform().setParent(nullptr, true);  // keeps the world pose
  EXPECT_TRUE(approxEqual(c.transform().position(), {12, 0, 0}, 1e-4f));
  // The parent's scale moves into the child's own, or the child would shrink to half its size on
  // leaving.
  EXPECT_TRUE(approxEqual(c.transform().localScale(), {2, 2, 2}, 1e-4f));
  c.transform().setPosition({0, 0, 0});
  // From the pivot at x = 1 the origin lies at -1; half a turn puts it at +1, so x becomes 2.
  c.transform().rotateAbout({1, 0, 0}, Vec3::up(), 180);
  EXPECT_TRUE(approxEqual(c.transform().position(), {2, 0, 0}, 1e-4f));
}

TEST_F(LifecycleTest, TimeScaleAndPhysicsSteps) {
  auto& r = engine.createObject("A").addComponent<Recorder>();
  (void)r;
  engine.runFrame(0.1f);  // five 0.02 s physics steps
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.physics"), 5);
  g_events.clear();
  // At scale 0 game time stands still and no physics steps run, but update is still called once a
  // frame and real time goes on to 0.2 s.
  engine.time().setScale(0);
  engine.runFrame(0.1f);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.physics"), 0);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.update"), 1);
  EXPECT_NEAR(engine.time().realNow(), 0.2, 1e-6);
  EXPECT_NEAR(engine.time().now(), 0.1, 1e-6);
}

}  // namespace
