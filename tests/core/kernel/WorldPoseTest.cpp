// A transform keeps its world pose between queries. Every case here reads the
// poses first, so they are kept, then changes something they depend on and
// checks them against the pose walked up the parent chain from local values.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/scene/Engine.h"
#include "tests/support/PhysicsFixture.h"

namespace openride {
namespace {

// --- the pose from the local values, walked up the chain on every call -------

Vec3 chainPoint(const Transform& t, Vec3 v) {
  // Starts at the transform itself and goes up past the root. Each level scales first, then turns,
  // then adds its position; another order would put the point elsewhere as soon as a level has
  // both a scale and a turn. With a zero vector the first level yields just its own local
  // position, which is how the callers get a world position.
  for (const Transform* at = &t; at; at = at->parent())
    v = at->localRotation() * Vec3::scale(at->localScale(), v) + at->localPosition();
  return v;
}

// The same walk without the positions, so moving any level leaves the result alone. Scale still
// counts: the result is an offset carried to the world, not a unit direction.
Vec3 chainVector(const Transform& t, Vec3 v) {
  for (const Transform* at = &t; at; at = at->parent()) v = at->localRotation() * Vec3::scale(at->localScale(), v);
  return v;
}

// Recurses to the root first, so the outermost turn ends up leftmost in the product. Each product
// is normalized to keep rounding from building up down the chain.
Quat chainRotation(const Transform& t) {
  return t.parent() ? (chainRotation(*t.parent()) * t.localRotation()).normalized() : t.localRotation();
}

// Multiplies the scales axis by axis and ignores the turns between levels. For the leaf of Chain
// that is 1 * 2 * 1 * 1 = 2 on each axis.
Vec3 chainScale(const Transform& t) {
  return t.parent() ? Vec3::scale(chainScale(*t.parent()), t.localScale()) : t.localScale();
}

// An axis scaled to zero gives 0 instead of infinity or NaN, which the case with a parent
// flattened on one axis relies on. {4, 6, 8} over {0, 2, 2} becomes {0, 3, 4}.
Vec3 unscale(const Vec3& v, const Vec3& s) {
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

// Undoes chainPoint, or chainVector when withTranslation is false. The levels are peeled off from
// the root down, and within a level the steps run backwards: take off the position, turn back,
// then divide by the scale.
Vec3 chainLocalPoint(const Transform& t, Vec3 w, bool withTranslation) {
  std::vector<const Transform*> rootFirst;
  // Inserting at the front turns the walk from child to root into a list from root to child.
  for (const Transform* at = &t; at; at = at->parent()) rootFirst.insert(rootFirst.begin(), at);
  for (const Transform* at : rootFirst) {
    if (withTranslation) w = w - at->localPosition();
    w = unscale(at->localRotation().inverse() * w, at->localScale());
  }
  return w;
}

// Tolerance grows with the size of what is compared: chains here reach 20 m.
void expectMatchesChain(const Transform& t) {
  SCOPED_TRACE(t.path());
  // Three different sizes and mixed signs, so swapped axes or a lost sign can't cancel out.
  const Vec3 probe{0.7f, -1.3f, 2.1f};
  EXPECT_TRUE(approxEqual(t.position(), chainPoint(t, {}), 2e-3f)) << t.position() << " vs " << chainPoint(t, {});
  EXPECT_TRUE(approxEqual(t.rotation(), chainRotation(t), 0.05f));
  EXPECT_TRUE(approxEqual(t.worldScale(), chainScale(t), 1e-3f));
  EXPECT_TRUE(approxEqual(t.toWorldPoint(probe), chainPoint(t, probe), 2e-3f));
  EXPECT_TRUE(approxEqual(t.toWorldVector(probe), chainVector(t, probe), 2e-3f));
  EXPECT_TRUE(approxEqual(t.toLocalPoint(probe), chainLocalPoint(t, probe, true), 2e-3f))
      << t.toLocalPoint(probe) << " vs " << chainLocalPoint(t, probe, true);
  EXPECT_TRUE(approxEqual(t.toLocalVector(probe), chainLocalPoint(t, probe, false), 2e-3f));
}

// The results are dropped because only the reading matters: a change made before anything was read
// could pass without ever having to reach a kept pose.
void readEverything(const std::vector<Transform*>& all) {
  for (Transform* t : all) {
    (void)t->position();
    (void)t->rotation();
    (void)t->worldScale();
    (void)t->toLocalPoint({1, 2, 3});
  }
}

// Grandparent > Parent > Child > Leaf, turned, moved and scaled at each level.
struct Chain {
  // Must stay the first member: the references below are initialized in order of declaration, and
  // each needs the engine and the parent declared before it.
  Engine engine;
  Transform& grandparent = engine.createObject("Grandparent").transform();
  Transform& parent = engine.createObject("Parent", &grandparent).transform();
  Transform& child = engine.createObject("Child", &parent).transform();
  Transform& leaf = engine.createObject("Leaf", &child).transform();
  Transform& other = engine.createObject("Other").transform();

  Chain() {
    grandparent.setLocalPosition({1, 2, 3});
    grandparent.setLocalEuler({0, 90, 0});
    parent.setLocalPosition({0, 0, 2});
    parent.setLocalEuler({30, 0, 0});
    parent.setLocalScale({2, 2, 2});
    child.setLocalPosition({1, 0, 0});
    child.setLocalEuler({0, 0, 45});
    leaf.setLocalPosition({0, 1, 0});
    other.setLocalPosition({-4, 0, 1});
    other.setLocalEuler({0, -60, 10});
    other.setLocalScale({1.5f, 1.5f, 1.5f});  // even: a kept world pose below it needs no shear
    // Has to come last, after all the setters, so that each test starts with poses kept for the
    // finished chain.
    readEverything(all());
  }
  std::vector<Transform*> all() { return {&grandparent, &parent, &child, &leaf, &other}; }
};

TEST(WorldPose, FollowsEveryChangeAboveAfterItWasRead) {
  struct Case {
    const char* name;
    std::function<void(Chain&)> change;
  };
  const Case cases[] = {
      {"grandparent moved", [](Chain& c) { c.grandparent.setLocalPosition({-5, 0, 7}); }},
      {"grandparent turned", [](Chain& c) { c.grandparent.rotate(Vec3::forward(), 70, Space::World); }},
      {"grandparent scaled unevenly (shear below the turned parent)",
       [](Chain& c) { c.grandparent.setLocalScale({3, 1, 0.5f}); }},
      {"parent scaled to zero on one axis", [](Chain& c) { c.parent.setLocalScale({0, 2, 2}); }},
      {"parent placed in the world", [](Chain& c) { c.parent.setPositionAndRotation({9, 9, 9}, Quat::euler(10, 20, 30)); }},
      {"parent turned about a point", [](Chain& c) { c.parent.rotateAbout({0, 0, 0}, Vec3::up(), 120); }},
      {"child's own rotation", [](Chain& c) { c.child.setLocalEuler({90, 0, 0}); }},
      {"leaf moved, nothing above it", [](Chain& c) { c.leaf.translate({0, 0, 3}); }},
      {"two levels changed in turn, the lower one first",
       [](Chain& c) {
         c.child.setLocalPosition({0, 3, 0});
         (void)c.leaf.position();
         // The leaf was read again after the child moved, so it holds a fresh pose that this turn
         // has to reach through both levels between them.
         c.grandparent.setLocalEuler({0, 0, 90});
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new chain for each case, so that no change builds on the one before.
    Chain c;
    k.change(c);
    for (Transform* t : c.all()) expectMatchesChain(*t);
  }
}

TEST(WorldPose, MovingTheGrandparentCarriesTheLeaf) {
  Chain c;
  const Vec3 before = c.leaf.position();
  const Quat turnBefore = c.leaf.rotation();
  c.grandparent.translate({5, 0, 0}, Space::World);
  EXPECT_TRUE(approxEqual(c.leaf.position(), before + Vec3{5, 0, 0}, 1e-4f));
  EXPECT_TRUE(approxEqual(c.leaf.rotation(), turnBefore));
  // Doubling the grandparent's scale doubles the leaf's distance from it.
  const Vec3 offset = c.leaf.position() - c.grandparent.position();
  // The grandparent's scale was 1, so the leaf's world scale goes from 2 to 2 * 2 = 4. The factor
  // is even, which is why the offset simply doubles whatever the turns are.
  c.grandparent.setLocalScale({2, 2, 2});
  EXPECT_TRUE(approxEqual(c.leaf.position() - c.grandparent.position(), offset * 2, 1e-4f));
  EXPECT_TRUE(approxEqual(c.leaf.worldScale(), {4, 4, 4}));
}

TEST(WorldPose, ReparentingKeepsTheWorldPoseOrTheLocalValues) {
  for (bool keepWorld : {true, false}) {
    SCOPED_TRACE(keepWorld ? "keeping the world pose" : "keeping the local values");
    Chain c;
    const Vec3 worldBefore = c.child.position();
    const Quat rotationBefore = c.child.rotation();
    const Vec3 scaleBefore = c.child.worldScale();
    const Vec3 leafBefore = c.leaf.position();
    const Vec3 localBefore = c.child.localPosition();
    // The new parent is turned and scaled by 1.5. Keeping the child's world scale of 2 therefore
    // takes a local scale of 2 / 1.5, about 1.33, while the other mode leaves the local values as
    // they are.
    c.child.setParent(&c.other, keepWorld);
    if (keepWorld) {
      EXPECT_TRUE(approxEqual(c.child.position(), worldBefore, 1e-4f));
      EXPECT_TRUE(approxEqual(c.child.rotation(), rotationBefore));
      EXPECT_TRUE(approxEqual(c.child.worldScale(), scaleBefore, 1e-4f));
      EXPECT_TRUE(approxEqual(c.leaf.position(), leafBefore, 1e-3f)) << "the subtree moves along";
    } else {
      // Compared exactly, since local values that are kept need no arithmetic.
      EXPECT_EQ(c.child.localPosition(), localBefore);
      EXPECT_TRUE(approxEqual(c.child.position(), c.other.toWorldPoint(localBefore), 1e-4f));
      EXPECT_FALSE(approxEqual(c.leaf.position(), leafBefore, 0.1f)) << "the subtree moves with its new parent";
    }
    for (Transform* t : c.all()) expectMatchesChain(*t);
    // The old parent's moves no longer reach it; the new parent's do.
    c.parent.setLocalPosition({50, 0, 0});
    c.other.setLocalPosition({0, -20, 0});
    for (Transform* t : c.all()) expectMatchesChain(*t);
    // Without a parent, local and world values are the same thing, so this also checks the step
    // back to a root.
    c.child.setParent(nullptr, keepWorld);
    for (Transform* t : c.all()) expectMatchesChain(*t);
  }
}

// Each world value is set just after something above the child has changed. The setter has to
// convert through the parents' present pose; a pose kept from before would land the child
// somewhere else.
TEST(WorldPose, WorldValuesSetOnAChildOfAMovedParentLandWhereAsked) {
  Chain c;
  c.parent.setLocalEuler({0, 45, 20});
  c.grandparent.setLocalPosition({3, -1, 0});
  c.child.setPosition({4, 5, 6});
  EXPECT_TRUE(approxEqual(c.child.position(), {4, 5, 6}, 1e-4f));
  c.parent.setLocalPosition({0, 1, 1});
  const Quat wanted = Quat::euler(15, 200, 5);
  c.child.setRotation(wanted);
  EXPECT_TRUE(approxEqual(c.child.rotation(), wanted));
  c.grandparent.rotate(Vec3::right(), 30, Space::Self);
  c.child.setPositionAndRotation({-2, 0, 8}, wanted);
  EXPECT_TRUE(approxEqual(c.child.position(), {-2, 0, 8}, 1e-4f));
  EXPECT_TRUE(approxEqual(c.child.rotation(), wanted));
  c.grandparent.setLocalPosition({0, 0, 0});
  c.child.lookAt(Vec3{0, 0, 0});
  EXPECT_TRUE(approxEqual(c.child.forward(), (Vec3{0, 0, 0} - c.child.position()).normalized(), 1e-4f));
  for (Transform* t : c.all()) expectMatchesChain(*t);
}

// Random changes anywhere in a small tree, each followed by a read of one
// object: a change that fails to reach the poses kept below it shows here.
TEST(WorldPose, RandomChangesNeverLeaveAStalePose) {
  Engine engine;
  std::vector<Transform*> all;
  for (int i = 0; i < 8; ++i) {
    // Halving the index builds the tree: T1 hangs below T0, T2 and T3 below T1, T4 and T5 below
    // T2, T6 and T7 below T3.
    Transform* above = i == 0 ? nullptr : all[static_cast<std::size_t>(i / 2)];
    all.push_back(&engine.createObject("T" + std::to_string(i), above).transform());
  }
  // A fixed seed, so a failing step comes up again on the next run.
  std::mt19937 rng(7);
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&]() { return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)]; };
  auto vec = [&](float lo, float hi) { return Vec3{real(lo, hi), real(lo, hi), real(lo, hi)}; };
  auto turn = [&]() { return Quat::euler(real(0, 360), real(0, 360), real(0, 360)); };
  for (int step = 0; step < 600; ++step) {
    Transform& t = *pick();
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0: t.setLocalPosition(vec(-2, 2)); break;
      case 1: t.setLocalRotation(turn()); break;
      // Kept away from zero, so that world values can still be converted back to local ones in
      // later steps.
      case 2: t.setLocalScale(vec(0.7f, 1.4f)); break;
      case 3: t.setPosition(vec(-3, 3)); break;
      case 4: t.setRotation(turn()); break;
      // The pick can be the object itself or one below it. The parent chain must stay free of
      // loops even then, because the chain functions walk until they find no parent.
      case 5: t.setParent(pick(), true); break;
      case 6: t.setParent(real(0, 1) < 0.3f ? nullptr : pick(), false); break;
      default: t.rotate(vec(-1, 1), real(-90, 90), Space::World); break;
    }
    SCOPED_TRACE("step " + std::to_string(step));
    expectMatchesChain(*pick());
    // Stops at the first bad step, as later ones would mostly repeat the same failure.
    if (::testing::Test::HasFailure()) return;
  }
}

// Physics writes each body's pose into its transform after a step; objects
// below a body (a rider's bones on the bike) must follow it.
using WorldPosePhysics = testing::PhysicsFixture;

TEST_F(WorldPosePhysics, ObjectsBelowABodyFollowWhatPhysicsWrites) {
  ground();
  physics::RigidBody& crate = this->crate({0, 2, 0}, {1, 0.5f, 2}, 5);
  crate.transform().setEuler({0, 0, 35});  // lands on an edge and tips over
  Transform& mount = engine.createObject("Mount", &crate.transform()).transform();
  mount.setLocalPosition({0, 0.5f, 0.8f});
  Transform& tip = engine.createObject("Tip", &mount).transform();
  tip.setLocalPosition({0.2f, 0.3f, 0});
  Quat firstRotation = tip.rotation();
  for (int i = 0; i < 100; ++i) {
    // One step at a time with a read after each, so physics always writes over a pose that has
    // been kept.
    steps(1);
    SCOPED_TRACE("step " + std::to_string(i));
    expectMatchesChain(tip);
    // The mount has no turn or scale of its own, so the tip sits at {0, 0.5, 0.8} + {0.2, 0.3, 0}
    // = {0.2, 0.8, 0.8} in the crate's space.
    EXPECT_TRUE(approxEqual(tip.position(), crate.transform().toWorldPoint({0.2f, 0.8f, 0.8f}), 1e-4f));
    if (::testing::Test::HasFailure()) return;
  }
  // These two guard the loop above, which a crate that never moved would pass as well.
  EXPECT_LT(tip.position().y, 1.6f) << "the crate fell";
  EXPECT_GT(Quat::angle(tip.rotation(), firstRotation), 10.0f) << "and tipped over";
}

}  // namespace
}  // namespace openride
