// Physics components as scene files set them, and without a physics world.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/nav/NavComponents.h"
#include "core/nav/NavMeshAgent.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/FrictionMaterial.h"
#include "core/physics/Physics.h"
#include "core/physics/PhysicsComponents.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/log/Log.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/Engine.h"
#include "platform/bullet/BulletPhysics.h"

namespace openride::testing {
namespace {

using physics::JointMotion;

// The ground box is 1 high and centred at y = -0.5, so its top lies at y = 0. Ground names Tarmac
// before that object appears, and the joint names Bike from inside Bike's own children, so the
// scene holds references that look both forward and upward.
const char* kBikeScene = R"({
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "fields": { "size": [50, 1, 50], "material": "Tarmac" } } ] },
    { "name": "Tarmac", "components": [ { "type": "FrictionMaterial",
        "fields": { "staticFriction": 0.9, "dynamicFriction": 0.7, "frictionCombine": "maximum" } } ] },
    { "name": "Bike", "position": [0, 1.5, 0],
      "components": [
        { "type": "RigidBody", "fields": { "mass": 150, "centerOfMass": [0, -0.2, 0], "angularDamping": 2,
            "maxAngularVelocity": "Infinity", "constraints": ["freezePositionX"], "collisionDetection": "continuous" } },
        { "type": "BoxCollider", "fields": { "center": [0, 0.1, 0], "size": [0.4, 0.5, 1.6] } } ],
      "children": [
        { "name": "Front", "position": [0, -0.6, 0.8],
          "components": [
            { "type": "RigidBody", "fields": { "mass": 15 } },
            { "type": "SphereCollider", "fields": { "radius": 0.35, "material": "Tarmac" } },
            { "type": "ConfigurableJoint", "fields": { "connectedBody": "Bike",
                "xMotion": "locked", "yMotion": "limited", "zMotion": "locked",
                "angularXMotion": "free", "angularYMotion": "locked", "angularZMotion": "locked",
                "linearLimit": { "limit": 0.1 }, "yDrive": { "positionSpring": 20000, "positionDamper": 800 } } } ] } ] }
  ]
})";

// Each test gets its own Engine, so objects from one test never show up in another; the component
// registration is the part shared by the suite.
class PhysicsSceneTest : public ::testing::Test {
 protected:
  // Registration comes before any load, since the scene text names its components by type. The
  // navigation types are needed as well, for the agent test at the end.
  static void SetUpTestSuite() {
    physics::registerPhysicsComponents();
    nav::registerNavComponents();
  }
  // The batch spans the whole load and ends on return, before a test looks at the objects. The
  // function returns void because ASSERT_TRUE can only be used where a plain return is allowed.
  void load(const char* text) {
    Engine::ConstructionBatch batch(engine);
    ASSERT_TRUE(loadSceneJson(nlohmann::json::parse(text), "bike-test.json", engine.activeScene()));
  }
  Engine engine;
};

TEST_F(PhysicsSceneTest, SceneFieldsReachTheComponents) {
  load(kBikeScene);
  auto* body = engine.findObject("Bike")->component<physics::RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass(), 150);
  // The scene sets centerOfMass but says nothing about the automatic flag, so setting the centre
  // has to switch the automatic one off.
  EXPECT_FALSE(body->automaticCenterOfMass()) << "a centre given in the scene is meant";
  EXPECT_TRUE(approxEqual(body->centerOfMass(), {0, -0.2f, 0}));
  // JSON has no literal for infinity, so the scene spells it as the string "Infinity" and the
  // float field has to accept that.
  EXPECT_TRUE(std::isinf(body->maxAngularVelocity()));
  EXPECT_EQ(body->constraints(), physics::RigidBodyConstraints::FreezePositionX);
  EXPECT_EQ(body->collisionDetection(), physics::CollisionDetection::Continuous);
  auto* box = engine.findObject("Bike")->component<physics::BoxCollider>();
  EXPECT_TRUE(approxEqual(box->center, {0, 0.1f, 0}));
  auto* joint = engine.findObject("Bike/Front")->component<physics::ConfigurableJoint>();
  ASSERT_NE(joint, nullptr);
  // Compares addresses: the name "Bike" must resolve to the very body on that object, not to an
  // equal one.
  EXPECT_EQ(joint->connectedBody.get(), body);
  EXPECT_EQ(joint->yMotion, JointMotion::Limited);
  EXPECT_EQ(joint->angularXMotion, JointMotion::Free);
  EXPECT_EQ(joint->yDrive.positionSpring, 20000);
  // The scene's yDrive gives only a spring and a damper. The member left out keeps its default, an
  // unlimited force, instead of becoming zero.
  EXPECT_TRUE(std::isinf(joint->yDrive.maximumForce));
  auto* ground = engine.findObject("Ground")->component<physics::BoxCollider>();
  // Checked before the dereference below. Tarmac comes after Ground in the scene, so this
  // reference can only be filled once the later object is known.
  ASSERT_TRUE(ground->material);
  EXPECT_EQ(ground->material->frictionCombine, physics::CombineMode::Maximum);
}

TEST_F(PhysicsSceneTest, DumpWritesEnumerationsByName) {
  load(kBikeScene);
  // Finds a component by its type, so the test does not depend on their order. With no match it
  // returns a null value, and the comparisons below then fail as ordinary expectations.
  auto fieldsOf = [](const nlohmann::json& object, const std::string& type) {
    for (const nlohmann::json& c : object["components"])
      if (c["type"] == type) return c["fields"];
    return nlohmann::json();
  };
  nlohmann::json bike = dumpObject(*engine.findObject("Bike"));
  nlohmann::json body = fieldsOf(bike, "RigidBody");
  EXPECT_EQ(body["constraints"], nlohmann::json::array({"freezePositionX"}));
  EXPECT_EQ(body["collisionDetection"], "continuous");
  nlohmann::json joint = fieldsOf(bike["children"][0], "ConfigurableJoint");
  EXPECT_EQ(joint["yMotion"], "limited");
  EXPECT_EQ(joint["angularXMotion"], "free");
  // The scene never sets this field, so the dump must write defaults too, and by name.
  EXPECT_EQ(joint["rotationDriveMode"], "xyAndZ");
}

// Each expected text is a fragment of the logged error. The first also pins the object path and
// component type; the rest check the field, the accepted names or the value as it was given.
// Numbers are refused, 0 included, names are case sensitive, flags need a list even for a single
// name, and one unknown entry refuses the whole list.
TEST_F(PhysicsSceneTest, EnumerationsOtherThanTheirNamesAreRefusedWithTheNames) {
  struct Case {
    const char* component;
    const char* fields;
    const char* expected;
  };
  const Case cases[] = {
      {"ConfigurableJoint", R"({"xMotion": 3})",
       R"(/A: ConfigurableJoint: field `xMotion` expects one of "locked", "limited", "free", got 3)"},
      {"ConfigurableJoint", R"({"xMotion": 0})", R"(expects one of "locked", "limited", "free", got 0)"},
      {"ConfigurableJoint", R"({"angularYMotion": "Locked"})",
       R"(field `angularYMotion` expects one of "locked", "limited", "free", got "Locked")"},
      {"RigidBody", R"({"collisionDetection": "sweep"})",
       R"(field `collisionDetection` expects one of "discrete", "continuous", got "sweep")"},
      {"RigidBody", R"({"constraints": "freezePositionX"})",
       R"(field `constraints` expects a list of "freezePositionX", "freezePositionY", "freezePositionZ", )"
       R"("freezeRotationX", "freezeRotationY", "freezeRotationZ", got "freezePositionX")"},
      {"RigidBody", R"({"constraints": ["freezeRotationX", "freezeAll"]})",
       R"(got ["freezeRotationX","freezeAll"])"},
  };
  for (const Case& c : cases) {
    // Wraps the case in the smallest scene that can hold it, one object called A, which is where
    // the "/A" in the first expected message comes from.
    std::string scene = std::string(R"({"objects": [{"name": "A", "components": [{"type": ")") + c.component +
                        R"(", "fields": )" + c.fields + "}]}]}";
    // Created anew for each case, so a message logged by an earlier case cannot satisfy this one.
    log::Capture logs;
    Engine::ConstructionBatch batch(engine);
    EXPECT_FALSE(loadSceneJson(nlohmann::json::parse(scene), "bike-test.json", engine.activeScene())) << scene;
    EXPECT_TRUE(logs.contains(c.expected, log::Level::Error)) << "expected `" << c.expected << "` for " << scene;
  }
}

TEST_F(PhysicsSceneTest, LoadedBikeSettlesOnItsWheelsOnceBulletIsInstalled) {
  load(kBikeScene);
  // This variable shares its name with the physics namespace, yet physics::RigidBody below still
  // compiles: lookup of a name before :: ignores variables.
  auto physics = bullet::BulletPhysics::install(engine);  // after the objects: they join it
  auto* body = engine.findObject("Bike")->component<physics::RigidBody>();
  SceneObject* front = engine.findObject("Bike/Front");
  body->setConstraints(physics::RigidBodyConstraints::FreezeRotation);  // keep the one-wheeler upright
  // 150 frames of 0.02 s make 3 s of simulated time for the drop and the bounce to die out.
  engine.runFrames(150, 0.02f);
  // The wheel rests on the ground; the suspension holds the body above it.
  EXPECT_NEAR(front->transform().position().y, 0.35f, 0.03f);
  // The wheel is mounted 0.6 below the body, so with its centre at 0.35 the body would sit at
  // 0.95. A mass of 150 under gravity of 9.81 presses a spring of 20000 down by about 0.07, to
  // roughly 0.88, and the joint's limit of 0.1 stops it at 0.85.
  EXPECT_GT(body->transform().position().y, 0.8f);
  EXPECT_LT(body->velocity().length(), 0.05f);
}

TEST_F(PhysicsSceneTest, WithoutAWorldBodiesKeepTheirValuesAndRaysHitNothing) {
  SceneObject& o = engine.createObject("Loose");
  auto& body = o.addComponent<physics::RigidBody>();
  o.addComponent<physics::SphereCollider>();
  body.setVelocity({1, 2, 3});
  body.addForce({100, 0, 0}, physics::ForceKind::Impulse);
  // Without a world the impulse is dropped, not stored in the velocity, which stays exactly as it
  // was set.
  EXPECT_TRUE(approxEqual(body.velocity(), {1, 2, 3}));
  engine.runFrames(5, 0.02f);
  // At velocity {1, 2, 3}, five frames of 0.02 s would have moved the object by {0.1, 0.2, 0.3}.
  // It stays put because nothing integrates the motion.
  EXPECT_TRUE(approxEqual(o.transform().position(), {0, 0, 0}));
  physics::RaycastHit hit;
  // The ray runs from y = 5 down to y = -5 through the object's position, so the miss comes from
  // the absent world and not from poor aim.
  EXPECT_FALSE(physics::Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(physics::Physics::gravity().y, -9.81f);
}

TEST_F(PhysicsSceneTest, AgentFieldsComeFromTheScene) {
  load(R"({ "objects": [ { "name": "Policia", "components": [ { "type": "NavMeshAgent",
      "fields": { "speed": 12, "acceleration": 30, "angularSpeed": 240, "stoppingDistance": 2 } } ] } ] })");
  auto* agent = engine.findObject("Policia")->component<nav::NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->speed, 12);
  EXPECT_EQ(agent->stoppingDistance, 2);
  // The agent loads and keeps its fields without navigation; a request to move is refused through
  // the return value.
  EXPECT_FALSE(agent->setDestination({1, 0, 0})) << "no navigation installed";
}

}  // namespace
}  // namespace openride::testing
