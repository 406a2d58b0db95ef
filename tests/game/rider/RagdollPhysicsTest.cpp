// The ragdoll's limbs are bodies nested in the bone hierarchy, each jointed to
// the body above it. Dropped, it must fall as one figure and come to rest on
// the ground: no limb flying off, sinking through, or left hanging in the air
// because its parent's move was taken for a teleport.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/anim/AnimComponents.h"
#include "core/anim/AnimationSystem.h"
#include "core/physics/PhysicsComponents.h"
#include "core/reflect/SceneFiles.h"
#include "core/render/RenderComponents.h"
#include "core/scene/Template.h"
#include "game/rider/RiderComponents.h"
#include "tests/support/PhysicsFixture.h"

namespace openride::test {
namespace {

using RagdollPhysics = openride::testing::PhysicsFixture;

TEST_F(RagdollPhysics, FallsAsOneFigureAndLiesOnTheGround) {
  physics::registerPhysicsComponents();
  anim::registerAnimComponents();
  render::registerRenderComponents();
  rider::registerRiderComponents();
  Content::setRoot(OPENRIDE_CONTENT_DIR);
  anim::AnimationSystem::install(engine);
  ground(0, {50, 1, 50});

  auto made = instantiate("ragdoll", {0, 1.5f, 0}, Quat::identity());
  ASSERT_TRUE(made) << made.error().message;
  SceneObject* ragdoll = made.value();
  std::vector<physics::RigidBody*> limbs = ragdoll->componentsInSubtree<physics::RigidBody>();
  ASSERT_GE(limbs.size(), 10u);

  // Distance of each limb from the limb body it hangs from, at the start.
  std::map<physics::RigidBody*, float> reach;
  auto parentBody = [](physics::RigidBody* b) -> physics::RigidBody* {
    for (Transform* t = b->transform().parent(); t; t = t->parent()) {
      if (auto* p = t->object().component<physics::RigidBody>()) return p;
    }
    return nullptr;
  };
  for (auto* b : limbs) {
    if (auto* p = parentBody(b)) reach[b] = Vec3::distance(b->transform().position(), p->transform().position());
  }

  engine.runFor(3.0f, 1.0f / 60);
  // The joints follow the animated skeleton inside the ragdoll, so its limbs
  // go on moving on the ground as the skeleton does: over the last second the
  // figure as a whole (its hips) lies still and no limb is thrown about.
  float fastestLimb = 0;
  float fastestHips = 0;
  for (int k = 0; k < 60; ++k) {
    engine.runFor(1.0f / 60, 1.0f / 60);
    for (auto* b : limbs) {
      const float speed = b->velocity().length();
      fastestLimb = std::max(fastestLimb, speed);
      if (b->object().name() == "mixamorig:Hips") fastestHips = std::max(fastestHips, speed);
    }
  }
  EXPECT_LT(fastestHips, 0.5f) << "the figure is still sliding or rolling";
  EXPECT_LT(fastestLimb, 1.5f) << "a limb is thrown about";

  float lowest = 1e9f, highest = -1e9f;
  for (auto* b : limbs) {
    const Vec3 p = b->transform().position();
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
    if (auto* parent = parentBody(b)) {
      const float now = Vec3::distance(p, parent->transform().position());
      EXPECT_NEAR(now, reach[b], 0.1f) << b->object().name() << " came apart from " << parent->object().name();
    }
  }
  EXPECT_GT(lowest, -0.05f) << "a limb sank through the ground";
  EXPECT_LT(highest, 0.6f) << "the figure should lie on the ground, not hang in the air";
}

}  // namespace
}  // namespace openride::test
