// The kernel keeps two things up to date instead of searching for them every
// frame: each object's active-in-tree flag, and the lists of components by
// type that findAll and findFirst read. Each test changes the scene the way
// game code does and compares with what a walk of the scene gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/scene/Engine.h"

using namespace openride;

namespace {

// Shared by all Parts and cleared in SetUp, so one test's events cannot leak into the next.
std::vector<std::string> g_events;

class Part : public Component {
 public:
  explicit Part(std::string id = "p") : id_(std::move(id)) {}
  void onEnable() override { g_events.push_back(id_ + ".enable"); }
  void onDisable() override { g_events.push_back(id_ + ".disable"); }
  const std::string& id() const { return id_; }

 private:
  std::string id_;
};
// A search for Part must also return Wheels and FrontWheels, so one component can belong in
// several type lists.
class Wheel : public Part {
 public:
  using Part::Part;
};
/// Found through a cross-cast: not a base of Component.
class Steerable {
 public:
  virtual ~Steerable() = default;
};
// Matches all four searched types: Part, Wheel, FrontWheel and, through its second base,
// Steerable.
class FrontWheel : public Wheel, public Steerable {
 public:
  using Wheel::Wheel;
};

/// The activity the hierarchy implies: own flag of the object and every ancestor.
bool activeByWalk(const SceneObject& o) {
  // The walk starts at the object itself and stops at the first flag that is off. It reads own
  // flags only, so it does not depend on the kept flag it is compared with.
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (!t->object().isActiveOwn()) return false;
  }
  return true;
}

/// What findAll returned before it had lists: every component of the scene in creation order.
template <class T> std::vector<T*> scan(const Engine& engine, bool includeInactive) {
  std::vector<T*> out;
  for (Component* c : engine.allComponents()) {
    // A component whose destruction has been requested drops out at once, even before a frame
    // removes it. The enabled flag is not looked at, so a disabled component on an active object
    // still counts.
    if (c->destroyRequested() || (!includeInactive && !activeByWalk(c->object()))) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

class SceneIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }

  void expectTreeFlagsMatchWalk(const std::string& step) {
    // Both scenes are walked, since objects may live in either.
    for (Scene* s : {&engine.activeScene(), &engine.persistentScene()}) {
      for (auto& o : s->objects()) EXPECT_EQ(o->isActiveInTree(), activeByWalk(*o)) << step << ": " << o->name();
    }
  }
  template <class T> void expectFoundAsScanned(const std::string& step) {
    // Both forms are compared after each step, because a change of activity alters one result and
    // must leave the other alone.
    for (bool inactiveToo : {false, true}) {
      // The expected list is rebuilt from scratch each time, so a kept list that has gone stale
      // shows as a difference. Pointers are compared in order, so a wrong order fails as well.
      const std::vector<T*> expected = scan<T>(engine, inactiveToo);
      EXPECT_EQ(engine.findAll<T>(inactiveToo), expected) << step << (inactiveToo ? " (inactive too)" : "");
      // findFirst must agree with the head of the list, and give null when the list is empty.
      EXPECT_EQ(engine.findFirst<T>(inactiveToo), expected.empty() ? nullptr : expected.front()) << step;
    }
  }
  void expectEverythingAsScanned(const std::string& step) {
    expectTreeFlagsMatchWalk(step);
    expectFoundAsScanned<Part>(step);
    expectFoundAsScanned<Wheel>(step);
    expectFoundAsScanned<FrontWheel>(step);
    expectFoundAsScanned<Steerable>(step);
  }

  Engine engine;
};

TEST_F(SceneIndexTest, ActivityFollowsReparentingAndAncestorsThroughTheWholeSubtree) {
  SceneObject& garage = engine.createObject("Garage");
  SceneObject& street = engine.createObject("Street");
  SceneObject& bike = engine.createObject("Bike", &street.transform());
  SceneObject& wheels = engine.createObject("Wheels", &bike.transform());
  SceneObject& front = engine.createObject("Front", &wheels.transform());
  front.addComponent<Part>("front");
  garage.setActive(false);
  // Adding the Part to an active object has already logged an enable, which does not belong to the
  // first step.
  g_events.clear();

  struct Step {
    const char* what;
    std::function<void()> apply;
    std::vector<std::string> events;
  };
  // The steps build on one another, so their order matters. An empty event list is a claim too:
  // the move to Street changes nothing because Wheels is off by its own flag, and hiding Street
  // later cannot reach Wheels once it is a root.
  const std::vector<Step> steps = {
      {"re-parent under an inactive parent", [&] { bike.transform().setParent(&garage.transform()); },
       {"front.disable"}},
      {"activate the grandparent of the grandchild's parent", [&] { garage.setActive(true); }, {"front.enable"}},
      {"deactivate the middle object", [&] { wheels.setActive(false); }, {"front.disable"}},
      {"an inactive subtree moves under an active parent: still inactive", [&] { bike.transform().setParent(&street.transform()); },
       {}},
      {"the inactive object leaves for the root", [&] { wheels.transform().setParent(nullptr); }, {}},
      {"and is shown there", [&] { wheels.setActive(true); }, {"front.enable"}},
      {"its former grandparent hides: no longer its business", [&] { street.setActive(false); }, {}},
      {"back under the hidden street", [&] { wheels.transform().setParent(&bike.transform()); }, {"front.disable"}},
      {"the street shows again", [&] { street.setActive(true); }, {"front.enable"}},
  };
  for (const Step& s : steps) {
    g_events.clear();
    s.apply();
    // Front is the deepest object, so its events show that a change made several levels up has
    // arrived, and that it was reported once.
    EXPECT_EQ(g_events, s.events) << s.what;
    expectEverythingAsScanned(s.what);
  }
}

TEST_F(SceneIndexTest, ACallbackSeesTheWholeSubtreeAlreadyInItsNewState) {
  // A parent's onDisable looking at a child must not see it still active.
  struct Watcher : Component {
    // Takes the watched object by reference and keeps its address, so addComponent has to pass on
    // the object itself and not a copy.
    explicit Watcher(SceneObject& watched) : child(&watched) {}
    SceneObject* child;
    std::vector<bool> childActiveSeen;
    void onDisable() override { childActiveSeen.push_back(child->isActiveInTree()); }
    void onEnable() override { childActiveSeen.push_back(child->isActiveInTree()); }
  };
  SceneObject& root = engine.createObject("Root");
  SceneObject& child = engine.createObject("Child", &root.transform());
  auto& watcher = root.addComponent<Watcher>(child);
  // Being added to an active object already called onEnable once; that entry is not part of the
  // check.
  watcher.childActiveSeen.clear();
  root.setActive(false);
  root.setActive(true);
  // The flags of the whole subtree change before a callback runs. If each object were updated just
  // before its own callback, the root would see the child's old state, true and then false.
  EXPECT_EQ(watcher.childActiveSeen, (std::vector<bool>{false, true}));
}

TEST_F(SceneIndexTest, SearchesGiveCreationOrderWhateverHappensToTheScene) {
  // Wheels are asked for before any exists, the others only once the scene is full:
  // both ways of making a list must end up in the same order as the scan.
  EXPECT_TRUE(engine.findAll<Wheel>().empty());
  SceneObject& bikeA = engine.createObject("BikeA");
  SceneObject& bikeB = engine.createObject("BikeB");
  bikeB.addComponent<Part>("b.frame");
  // Creation order is deliberately different from tree order: b.frame comes first, then a.front on
  // a child, then a.rear on its parent. A list gathered by walking the tree would fail.
  auto& frontA = engine.createObject("FrontA", &bikeA.transform()).addComponent<FrontWheel>("a.front");
  bikeA.addComponent<Wheel>("a.rear");
  SceneObject& frontB = engine.createObject("FrontB", &bikeB.transform());
  frontB.addComponent<FrontWheel>("b.front");
  bikeA.addComponent<Part>("a.frame");
  expectEverythingAsScanned("built");

  bikeA.setActive(false);
  expectEverythingAsScanned("first bike hidden");
  // A new parent changes whether the component is active, but not its place in the creation order.
  frontB.transform().setParent(&bikeA.transform());
  expectEverythingAsScanned("second front wheel moved to the hidden bike");
  frontA.setEnabled(false);
  expectEverythingAsScanned("a disabled component is still found");
  bikeA.setActive(true);
  auto& late = bikeB.addComponent<FrontWheel>("b.late");
  expectEverythingAsScanned("added after the lists exist");

  // One request names a component and the next a whole object; both must leave the lists of all
  // the types they match.
  engine.destroy(late);
  engine.destroy(frontB);
  engine.runFrame(0.02f);
  expectEverythingAsScanned("a component and an object destroyed");
  engine.createObject("BikeC").addComponent<Wheel>("c.rear");
  // FrontA goes with its parent, so three components vanish while c.rear, made just before, has to
  // stay.
  engine.destroy(bikeA);
  engine.runFrame(0.02f);
  expectEverythingAsScanned("a whole bike destroyed after another was made");
  // b.frame is the one survivor of the first bikes, and c.rear was created after it.
  ASSERT_EQ(engine.findAll<Part>().size(), 2u);
  EXPECT_EQ(engine.findAll<Part>()[0]->id(), "b.frame");
  EXPECT_EQ(engine.findAll<Part>()[1]->id(), "c.rear");
}

TEST_F(SceneIndexTest, DestroyingWhatASearchFoundWhileGoingThroughIt) {
  // Each frame the sweeper destroys every wheel it finds and spawns one more.
  struct Sweeper : Component {
    int spawned = 0;
    std::vector<std::size_t> foundPerFrame;
    void onUpdate() override {
      // The result is held in a vector of its own, so requests and new wheels made inside the loop
      // cannot disturb the iteration.
      const std::vector<Wheel*> wheels = Engine::current().findAll<Wheel>();
      foundPerFrame.push_back(wheels.size());
      for (Wheel* w : wheels) Engine::current().destroy(w->object());
      // Spawned after the search, so this wheel is first found in the next frame.
      Engine::current().createObject("Spawn").addComponent<Wheel>("w" + std::to_string(spawned++));
    }
  };
  for (int i = 0; i < 3; ++i) engine.createObject("Wheel").addComponent<Wheel>();
  auto& sweeper = engine.createObject("Sweeper").addComponent<Sweeper>();
  engine.runFrames(3, 0.02f);
  // Frame one finds the three starting wheels and adds w0, frame two finds w0 and adds w1, and
  // frame three finds w1 and adds w2, which is left over.
  EXPECT_EQ(sweeper.foundPerFrame, (std::vector<std::size_t>{3, 1, 1}));
  ASSERT_EQ(engine.findAll<Wheel>().size(), 1u);
  EXPECT_EQ(engine.findAll<Wheel>()[0]->id(), "w2");
  expectEverythingAsScanned("after three sweeps");
}

TEST_F(SceneIndexTest, ComponentsAddedInOnStartAreFoundAndStartedTheSameFrame) {
  struct Builder : Component {
    void onStart() override {
      // Adding here makes the component list grow while components are being started, so that pass
      // has to cope with additions.
      object().addComponent<Wheel>("own");
      Engine::current().createObject("Built").addComponent<FrontWheel>("built");
    }
  };
  struct Counter : Component {
    std::vector<std::string> seen;
    void onUpdate() override {
      // The suffix tells whether the wheel was started by the time this update ran.
      for (Wheel* w : Engine::current().findAll<Wheel>()) seen.push_back(w->id() + (w->started() ? "+" : "-"));
    }
  };
  engine.createObject("Early").addComponent<Wheel>("early");
  engine.createObject("Builder").addComponent<Builder>();
  auto& counter = engine.createObject("Counter").addComponent<Counter>();
  engine.runFrame(0.02f);
  // Three plus signs mean that wheels added in onStart were started before the Counter's update in
  // the same frame. They follow "early" because they were created later.
  EXPECT_EQ(counter.seen, (std::vector<std::string>{"early+", "own+", "built+"}));
  expectEverythingAsScanned("after the builder");
}

}  // namespace

namespace {

std::vector<std::string> g_calls;

/// Takes part in the passes it overrides only.
class Updater : public Component {
 public:
  explicit Updater(std::string id) : id_(std::move(id)) {}
  void onUpdate() override { g_calls.push_back(id_); }

 private:
  std::string id_;
};
class LateOnly : public Component {
 public:
  // Runs in a pass of its own after the updates, so its place in creation order does not put it
  // ahead of a later Updater.
  void onLateUpdate() override { g_calls.push_back("late"); }
};

TEST(FramePasses, SkipWhatHasNothingToDoAndKeepCreationOrder) {
  g_calls.clear();
  Engine engine;
  auto& a = engine.createObject("A").addComponent<Updater>("a");
  // A plain Component overrides nothing and leaves no trace in the calls.
  engine.createObject("Idle").addComponent<Component>();
  engine.createObject("Late").addComponent<LateOnly>();
  engine.createObject("B").addComponent<Updater>("b");
  engine.runFrame(0.02f);
  a.setEnabled(false);
  engine.runFrame(0.02f);
  a.setEnabled(true);
  engine.createObject("C").addComponent<Updater>("c");
  engine.runFrame(0.02f);
  // Frame one gives a, b, late. With A disabled, frame two gives b, late. Enabled again, A returns
  // to its old place before B instead of joining at the end, and the new C follows B.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "late", "b", "late", "a", "b", "c", "late"}));
}

TEST(FramePasses, AnObjectDestroyedAtOnceDuringAPassIsNotCalledAndTheRestAre) {
  // What a template copy that fails half-way does from inside an onUpdate.
  struct Demolisher : Component {
    SceneObject* target = nullptr;
    void onUpdate() override {
      // Takes effect inside the running pass, unlike destroy. Doomed was created later than this
      // component, so its update was still to come this frame.
      if (target) Engine::current().destroyNow(*target);
      // Cleared because the object is gone and the second frame would otherwise use a dangling
      // pointer.
      target = nullptr;
      g_calls.push_back("demolish");
    }
  };
  g_calls.clear();
  Engine engine;
  auto& demolisher = engine.createObject("Demolisher").addComponent<Demolisher>();
  SceneObject& doomed = engine.createObject("Doomed");
  doomed.addComponent<Updater>("doomed");
  engine.createObject("After").addComponent<Updater>("after");
  demolisher.target = &doomed;
  engine.runFrame(0.02f);
  engine.runFrame(0.02f);
  // "after" in the first frame shows that the removal did not make the pass skip the component
  // behind the gap.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"demolish", "after", "demolish", "after"}));
}

TEST(FramePasses, AComponentRemovedFromItsObjectIsFinishedAndNeverCalledAgain) {
  struct Watched : Updater {
    using Updater::Updater;
    void onDestroy() override { g_calls.push_back("destroyed"); }
  };
  g_calls.clear();
  Engine engine;
  SceneObject& o = engine.createObject("O");
  auto& gone = o.addComponent<Watched>("gone");
  o.addComponent<Updater>("kept");
  engine.runFrame(0.02f);
  o.removeComponent(&gone);
  engine.runFrame(0.02f);
  // "destroyed" stands between the two frames' updates, so onDestroy ran once and the second frame
  // called only the component that was kept.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"gone", "kept", "destroyed", "kept"}));
  // The type list has let go of it as well, so a search cannot return the removed component.
  EXPECT_EQ(engine.findFirst<Watched>(), nullptr);
  EXPECT_EQ(o.components().size(), 1u);
}

}  // namespace
