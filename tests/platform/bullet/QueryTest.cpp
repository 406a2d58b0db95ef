// Ray casts and collision pair rules.
#include "tests/support/PhysicsFixture.h"
#include "core/physics/CapsuleCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/Physics.h"

namespace openride::testing {
namespace {

using physics::Physics;
using physics::RaycastHit;

class QueryTest : public PhysicsFixture {};

TEST_F(QueryTest, RayReportsDistancePointNormalAndCollider) {
  SceneObject& g = ground(0);
  auto& body = ball({3, 2, 0}, 0.5f, 1);
  body.setAffectedByGravity(false);
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, math::kInfinity, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
  EXPECT_TRUE(approxEqual(hit.point, {0, 0, 0}, 1e-3f));
  EXPECT_TRUE(approxEqual(hit.normal, {0, 1, 0}, 1e-3f));
  EXPECT_EQ(hit.collider.get(), g.component<Collider>());
  EXPECT_FALSE(hit.rigidBody);

  ASSERT_TRUE(Physics::raycast({0, 2, 0}, {1, 0, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_EQ(hit.rigidBody.get(), &body);
  EXPECT_TRUE(approxEqual(hit.normal, {-1, 0, 0}, 1e-3f));
}

// The wheel probes of a bike are rays of well under a metre over a ground box
// hundreds of metres wide; such a ray must find the top face like a long one.
TEST_F(QueryTest, ShortRaysFindTheTopOfAHugeGroundBox) {
  ground(0, {400, 1, 1400});
  steps(1);
  RaycastHit hit;
  const Vec3 origins[] = {{0, 0.6f, 0}, {120, 0.3f, -500}, {-190, 0.55f, 690}};
  for (const Vec3& o : origins) {
    ASSERT_TRUE(Physics::raycast(o, {0, -1, 0}, 0.7f, hit)) << "from " << o;
    EXPECT_NEAR(hit.distance, o.y, 1e-3f) << "from " << o;
    EXPECT_TRUE(approxEqual(hit.normal, {0, 1, 0}, 1e-3f));
  }
}

TEST_F(QueryTest, RayStopsAtItsMaximumLength) {
  ground(0);
  steps(1);
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 4.9f, hit));
  EXPECT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 5.1f, hit));
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, 0, 0}, 10, hit)) << "a ray needs a direction";
}

TEST_F(QueryTest, LayerMaskSkipsOtherLayersAndTheIgnoreLayerByDefault) {
  ground(0);
  SceneObject& shelf = ground(2, {2, 0.2f, 2}, "Shelf");
  shelf.setLayer(8);
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 3, 1e-3f);
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, ~(1u << 8), hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
  shelf.setLayer(Physics::kIgnoreRaycastLayer);
  steps(1);
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
}

TEST_F(QueryTest, RayFromInsideAColliderPassesOutOfIt) {
  ground(0);
  auto& wheel = ball({0, 0.5f, 0}, 0.5f);
  wheel.setKinematic(true);
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0.5f, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.collider.get(), engine.findObject("Ground")->component<Collider>());
  EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
}

TEST_F(QueryTest, TriggersAreSkippedUnlessAsked) {
  ground(0);
  SceneObject& zone = ground(3, {4, 1, 4}, "Zone");
  zone.component<physics::BoxCollider>()->isTrigger = true;
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-3f);
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, Physics::kAllLayers, hit, physics::TriggerQuery::Collide));
  EXPECT_NEAR(hit.distance, 2, 1e-3f);
}

TEST_F(QueryTest, RayHitsTheChildColliderOfACompoundBody) {
  SceneObject& root = engine.createObject("Bike");
  root.transform().setPosition({0, 10, 0});
  root.addComponent<physics::BoxCollider>();
  auto& body = root.addComponent<physics::RigidBody>();
  body.setKinematic(true);
  SceneObject& wing = engine.createObject("Wing", &root.transform());
  wing.transform().setLocalPosition({3, 0, 0});
  auto& wingBox = wing.addComponent<physics::BoxCollider>();
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({3, 20, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.collider.get(), &wingBox);
  EXPECT_EQ(hit.rigidBody.get(), &body);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(QueryTest, CapsuleLiesAlongItsDirectionAndFollowsTheScale) {
  SceneObject& o = engine.createObject("Pole");
  o.transform().setLocalScale({1, 2, 1});
  auto& capsule = o.addComponent<physics::CapsuleCollider>();
  capsule.radius = 0.25f;
  capsule.height = 2;  // 4 m tall once scaled
  capsule.direction = 1;
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_NEAR(hit.distance, 8, 1e-3f);
  ASSERT_TRUE(Physics::raycast({5, 1.5f, 0}, {-1, 0, 0}, 20, hit));
  EXPECT_NEAR(hit.distance, 4.75f, 5e-3f);  // Bullet's ray against a capsule is good to millimetres
  capsule.direction = 0;  // edited at run time: now it lies along x, 2 m long
  steps(1);
  ASSERT_TRUE(Physics::raycast({5, 0, 0}, {-1, 0, 0}, 20, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 9, hit));
}

TEST_F(QueryTest, MeshColliderIsWorldGeometry) {
  SceneObject& ramp = engine.createObject("Ramp");
  ramp.addComponent<physics::MeshCollider>().setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}}, {0, 2, 1, 0, 3, 2});
  auto& body = ball({2, 4, 0}, 0.25f);
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);  // the ramp is 1 m high at its middle
  EXPECT_GT(hit.normal.y, 0.9f);
  steps(100);
  EXPECT_GT(body.transform().position().y, 0.5f);      // it did not fall through
  EXPECT_LT(body.transform().position().z, -0.5f);     // it rolls down the slope
}

TEST_F(QueryTest, IgnoredPairPassesThroughAndRestoredPairCollides) {
  SceneObject& floor = ground(0, {4, 0.5f, 4});
  auto& pierced = ball({0, 2, 0}, 0.3f, 1, "Ghost");
  auto& resting = ball({1.5f, 2, 0}, 0.3f, 1, "Solid");
  Physics::ignoreCollision(*pierced.component<Collider>(), *floor.component<Collider>());
  EXPECT_TRUE(Physics::isIgnoringCollision(*floor.component<Collider>(), *pierced.component<Collider>()));
  steps(60);
  EXPECT_LT(pierced.transform().position().y, -1.0f);
  EXPECT_NEAR(resting.transform().position().y, 0.3f, 0.05f);

  Physics::ignoreCollision(*pierced.component<Collider>(), *floor.component<Collider>(), false);
  pierced.transform().setPosition({0, 2, 0});
  pierced.setVelocity({});
  steps(60);
  EXPECT_NEAR(pierced.transform().position().y, 0.3f, 0.05f);
}

// Bodies whose every collider pair is ignored are skipped before Bullet looks
// for their contacts; one part of a body left out of the rule still stands on
// the floor, contacts held before the rule do not hold the body up after it,
// and a body made after an ignored one went inherits nothing of its rule.
TEST_F(QueryTest, IgnoreRuleHoldsForTouchingHalfIgnoredAndReplacedBodies) {
  SceneObject& floor = ground(0, {8, 0.5f, 8});
  Collider& floorCollider = *floor.component<Collider>();
  auto& resting = ball({-2, 0.3f, 0}, 0.3f, 1, "Resting");

  SceneObject& pair = engine.createObject("HalfIgnored");
  for (float x : {-0.4f, 0.4f}) {
    SceneObject& part = engine.createObject("Part", &pair.transform());
    part.transform().setLocalPosition({x, 0, 0});
    part.addComponent<physics::SphereCollider>().radius = 0.3f;
  }
  body(pair, {2, 0.3f, 0}, 1);
  Physics::ignoreCollision(*pair.transform().child(0)->object().component<Collider>(), floorCollider);

  auto& doomed = ball({0, 0.3f, 3}, 0.3f, 1, "Doomed");
  Physics::ignoreCollision(*doomed.component<Collider>(), floorCollider);
  steps(10);
  engine.destroyNow(doomed.object());
  auto& successor = ball({0, 0.3f, 3}, 0.3f, 1, "Successor");

  steps(30);  // the resting ball's contacts with the floor are well established
  Physics::ignoreCollision(*resting.component<Collider>(), floorCollider);
  steps(60);
  EXPECT_LT(resting.transform().position().y, -1.0f) << "held up by contacts found before the rule";
  EXPECT_GT(pair.transform().position().y, 0.1f) << "the body fell though only one of its parts is ignored";
  EXPECT_NEAR(successor.transform().position().y, 0.3f, 0.05f) << "a new body inherited a gone body's rule";
}

TEST_F(QueryTest, DisabledColliderLetsBodiesThrough) {
  SceneObject& floor = ground(0, {4, 0.5f, 4});
  auto& body = ball({0, 1, 0}, 0.3f);
  steps(40);
  EXPECT_NEAR(body.transform().position().y, 0.3f, 0.05f);
  floor.component<Collider>()->setEnabled(false);
  steps(40);
  EXPECT_LT(body.transform().position().y, -1.0f);
}

}  // namespace
}  // namespace openride::testing
