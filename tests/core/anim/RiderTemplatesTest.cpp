// The rider and ragdoll templates as the rider code will find them: bone
// names and tags, the rig objects and their constraints, poses that play on
// the skeleton, and hands and feet that the rig puts on the bike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "core/anim/AnimComponents.h"
#include "core/anim/AnimationSystem.h"
#include "core/anim/Animator.h"
#include "core/anim/MultiAimConstraint.h"
#include "core/anim/MultiParentConstraint.h"
#include "core/anim/Rig.h"
#include "core/anim/TwoBoneIKConstraint.h"
#include "core/log/Log.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/Engine.h"
#if OPENRIDE_TEST_WITH_RENDER
#include "core/render/MeshRenderer.h"
#include "core/render/RenderComponents.h"
#endif
#if OPENRIDE_TEST_WITH_PHYSICS
#include "core/physics/CapsuleCollider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/PhysicsComponents.h"
#include "core/physics/RigidBody.h"
#endif

namespace openride::test {
namespace {

using Json = nlohmann::json;

// Drawing and physics components whose library isn't part of this build are
// taken out, so the skeleton, poses and rig still load on their own.
void dropUnregisteredComponents(Json& objects, std::set<std::string>& dropped) {
  for (Json& o : objects) {
    if (o.contains("components")) {
      Json kept = Json::array();
      for (Json& c : o["components"]) {
        std::string type = c.value("type", "");
        if (ComponentRegistry::instance().find(type)) kept.push_back(c);
        else dropped.insert(type);
      }
      o["components"] = kept;
    }
    if (o.contains("children")) dropUnregisteredComponents(o["children"], dropped);
  }
}

class RiderTemplatesTest : public testing::Test {
 protected:
  RiderTemplatesTest() {
    anim::registerAnimComponents();
#if OPENRIDE_TEST_WITH_RENDER
    render::registerRenderComponents();
#endif
#if OPENRIDE_TEST_WITH_PHYSICS
    physics::registerPhysicsComponents();
#endif
    anim::AnimationSystem::install(engine);
  }

  SceneObject* load(const std::string& name) {
    auto doc = readJsonFile("content/templates/" + name + ".json");
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message);
    if (!doc) return nullptr;
    std::set<std::string> dropped;
    dropUnregisteredComponents(doc.value()["objects"], dropped);
    LoadScope scope(name);
    {
      Engine::ConstructionBatch batch(engine);
      buildObjects(doc.value()["objects"], engine.activeScene(), nullptr, scope);
      scope.resolveAll();
    }
    for (const std::string& e : scope.errors()) ADD_FAILURE() << e;
    EXPECT_EQ(scope.roots().size(), 1u);
    return scope.roots().empty() ? nullptr : scope.roots().front();
  }

  static Transform& at(SceneObject& root, const std::string& path) {
    Transform* t = root.transform().find(path);
    if (!t) throw std::runtime_error("no object " + path);
    return *t;
  }
  static bool isBone(const Transform& t) { return t.object().name().rfind("mixamorig:", 0) == 0; }
  static void collectBones(Transform& t, std::vector<Transform*>& out) {
    if (isBone(t)) out.push_back(&t);
    for (Transform* c : t.children()) collectBones(*c, out);
  }

  Engine engine;
};

TEST_F(RiderTemplatesTest, TheRiderHasTheBonesAndRigObjectsTheRiderCodeLooksFor) {
  SceneObject* rider = load("rider");
  ASSERT_NE(rider, nullptr);
  ASSERT_NE(rider->component<anim::Animator>(), nullptr);
#if OPENRIDE_TEST_WITH_PHYSICS
  // Switched off while the rider is thrown off, on again at the respawn.
  EXPECT_NE(rider->component<physics::CapsuleCollider>(), nullptr);
#endif
  Transform& hips = at(*rider, "mixamorig:Hips");
  std::vector<Transform*> bones;
  collectBones(hips, bones);
  EXPECT_GE(bones.size(), 20u);
  for (Transform* b : bones) EXPECT_EQ(b->object().tag(), "Limb") << b->path();
  // The rider code shows and hides the helmet as one object, whichever variant is worn.
  ASSERT_NE(hips.findDeep("Helmet"), nullptr);
  // Hands carry fingers for the open-hand pose of the tricks.
  for (const char* hand : {"LeftHand", "RightHand"}) {
    Transform* h = hips.findDeep(std::string("mixamorig:") + hand);
    ASSERT_NE(h, nullptr);
    EXPECT_GE(h->childCount(), 3);
  }

  Transform& rigObject = at(*rider, "Rig");
  ASSERT_NE(rigObject.object().component<anim::Rig>(), nullptr);
  for (const char* name : {"hipIK", "chestIK", "leftFootIK", "leftFootIdleIK", "headIK"}) {
    // The rider code takes the rig from the parent of hipIK, and the others beside it.
    Transform* holder = rigObject.find(name);
    ASSERT_NE(holder, nullptr) << name;
    EXPECT_EQ(holder->parent()->object().component<anim::Rig>(), rigObject.object().component<anim::Rig>());
  }
  auto* chest = rigObject.find("chestIK")->object().component<anim::TwoBoneIKConstraint>();
  ASSERT_NE(chest, nullptr);
  ASSERT_TRUE(chest->data.target);
  // The chest target swings on a sphere about the rider's origin: its parent frame must sit there.
  EXPECT_TRUE(approxEqual(chest->data.target->parent()->position(), rider->transform().position()));
  EXPECT_TRUE(approxEqual(chest->data.target->parent()->rotation(), rider->transform().rotation()));
  auto* hip = rigObject.find("hipIK")->object().component<anim::MultiParentConstraint>();
  ASSERT_NE(hip, nullptr);
  ASSERT_FALSE(hip->data.sourceObjects.empty());
  EXPECT_TRUE(hip->data.sourceObjects[0].object);
  EXPECT_EQ(hip->data.constrainedObject.get(), &hips);
  auto* head = rigObject.find("headIK")->object().component<anim::MultiAimConstraint>();
  ASSERT_NE(head, nullptr);
  ASSERT_FALSE(head->data.sourceObjects.empty());
  EXPECT_TRUE(head->data.sourceObjects[0].object);
  for (const char* name : {"leftFootIK", "leftFootIdleIK", "rightFootIK", "leftHandIK", "rightHandIK"}) {
    auto* ik = rigObject.find(name)->object().component<anim::TwoBoneIKConstraint>();
    ASSERT_NE(ik, nullptr) << name;
    EXPECT_TRUE(ik->data.root && ik->data.mid && ik->data.tip && ik->data.target && ik->data.hint) << name;
  }
  for (const char* target : {"LeftHandTarget", "RightHandTarget", "LeftFootTarget", "RightFootTarget"})
    EXPECT_NE(rigObject.findDeep(target), nullptr) << target;
}

// The outfit wearers switch objects named <Kind><index>: every kind has its
// variants on the rider and, dressed the same, on the ragdoll, and only
// variant 0 shows at first.
TEST_F(RiderTemplatesTest, RiderAndRagdollCarryTheSameOutfitVariantsWithTheFirstShown) {
  struct Kind {
    const char* name;
    const char* bone;  // a bone that carries the variants
  } kinds[] = {{"Helmet", "mixamorig:Head"}, {"Backpack", "mixamorig:Spine2"}, {"Trousers", "mixamorig:LeftUpLeg"},
               {"Trousers", "mixamorig:RightLeg"}};
  for (const char* templateName : {"rider", "ragdoll"}) {
    SceneObject* root = load(templateName);
    ASSERT_NE(root, nullptr);
    Transform& hips = at(*root, "mixamorig:Hips");
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string(templateName) + " " + k.name + " on " + k.bone);
      Transform* bone = hips.findDeep(k.bone);
      ASSERT_NE(bone, nullptr);
      for (int i = 0; i < 3; ++i) {
        Transform* variant = bone->findDeep(k.name + std::to_string(i));
        ASSERT_NE(variant, nullptr) << i;
        EXPECT_EQ(variant->object().isActiveOwn(), i == 0) << i;
#if OPENRIDE_TEST_WITH_RENDER
        // Something to see: a renderer on the variant or on its parts.
        bool drawn = variant->object().component<render::MeshRenderer>() != nullptr;
        for (Transform* c : variant->children()) drawn = drawn || c->object().component<render::MeshRenderer>();
        EXPECT_TRUE(drawn) << i;
#endif
      }
      EXPECT_EQ(bone->findDeep(k.name + std::string("3")), nullptr);
    }
    Transform* delivery = hips.findDeep("DeliveryBackpack");
    ASSERT_NE(delivery, nullptr) << templateName;
    EXPECT_FALSE(delivery->object().isActiveOwn()) << "the delivery box shows only during a delivery";
  }
}

TEST_F(RiderTemplatesTest, TheRiderPlaysItsPosesAndTheRigPutsHandsAndFeetOnTheBike) {
  log::Capture capture;
  SceneObject* rider = load("rider");
  ASSERT_NE(rider, nullptr);
  auto* animator = rider->component<anim::Animator>();
  Transform& rigObject = at(*rider, "Rig");
  auto ik = [&](const char* name) { return rigObject.find(name)->object().component<anim::TwoBoneIKConstraint>(); };
  auto tipOnTarget = [&](const char* name) {
    anim::TwoBoneIKConstraint* c = ik(name);
    return (c->data.tip->position() - c->data.target->position()).length();
  };

  for (const anim::AnimatorState& state : animator->states) EXPECT_FALSE(state.clip.tracks.empty()) << state.name;
  engine.runFrames(10, 0.05f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  animator->setFloat("speed", 10);
  engine.runFrames(20, 0.05f);
  EXPECT_EQ(animator->currentStateName(), "Riding");
  EXPECT_FALSE(animator->isInTransition());
  for (const char* name : {"leftFootIK", "rightFootIK", "leftHandIK", "rightHandIK", "chestIK"}) {
    EXPECT_LT(tipOnTarget(name), 0.001f) << name;
    anim::TwoBoneIKConstraint* c = ik(name);
    EXPECT_LT(Quat::angle(c->data.tip->rotation(), c->data.target->rotation()), 0.1f) << name;
  }

  // Stopped: the left foot goes from the peg to the ground.
  ik("leftFootIK")->weight = 0;
  ik("leftFootIdleIK")->weight = 1;
  animator->setFloat("speed", 0);
  engine.runFrames(20, 0.05f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_LT(tipOnTarget("leftFootIdleIK"), 0.001f);
  EXPECT_GT((ik("leftFootIK")->data.tip->position() - ik("leftFootIK")->data.target->position()).length(), 0.2f);

  EXPECT_EQ(capture.count("no bone"), 0u);
  EXPECT_EQ(capture.count("must be below"), 0u);
  EXPECT_FALSE(capture.contains("", log::Level::Warn));
}

TEST_F(RiderTemplatesTest, TheRagdollsLimbsMatchTheBonesOfTheAnimatedSkeletonInsideIt) {
  log::Capture capture;
  SceneObject* ragdoll = load("ragdoll");
  ASSERT_NE(ragdoll, nullptr);
  // The follow camera tracks the first child.
  ASSERT_GE(ragdoll->transform().childCount(), 2);
  Transform& body = *ragdoll->transform().child(0);
  EXPECT_EQ(body.object().name(), "mixamorig:Hips");
  Transform& skeleton = at(*ragdoll, "AnimatedSkeleton");
  auto* animator = skeleton.object().component<anim::Animator>();
  ASSERT_NE(animator, nullptr);
  Transform& animRoot = at(skeleton.object(), "mixamorig:Hips");

  std::vector<Transform*> limbs, animated;
  collectBones(body, limbs);
  collectBones(animRoot, animated);
  EXPECT_GE(limbs.size(), 11u);
  for (Transform* limb : limbs) {
    Transform* bone = animRoot.object().name() == limb->object().name() ? &animRoot
                                                                         : animRoot.findDeep(limb->object().name());
    ASSERT_NE(bone, nullptr) << limb->object().name();
    EXPECT_EQ(bone->object().tag(), "Limb");
    EXPECT_EQ(bone->localPosition(), limb->localPosition()) << limb->object().name();
  }

#if OPENRIDE_TEST_WITH_PHYSICS
  // Every limb but the hips hangs on a joint to the nearest limb above it, with all three turns limited.
  ASSERT_NE(body.object().component<physics::RigidBody>(), nullptr);
  EXPECT_EQ(body.object().component<physics::ConfigurableJoint>(), nullptr);
  int joints = 0;
  for (Transform* limb : limbs) {
    auto* joint = limb->object().component<physics::ConfigurableJoint>();
    if (!joint) continue;
    ++joints;
    SCOPED_TRACE(limb->object().name());
    EXPECT_NE(limb->object().component<physics::RigidBody>(), nullptr);
    EXPECT_NE(limb->object().component<physics::CapsuleCollider>(), nullptr);
    ASSERT_TRUE(joint->connectedBody);
    Transform* above = limb->parent();
    while (above && !above->object().component<physics::RigidBody>()) above = above->parent();
    EXPECT_EQ(&joint->connectedBody->object().transform(), above);
    EXPECT_EQ(joint->angularXMotion, physics::JointMotion::Limited);
    EXPECT_EQ(joint->angularYMotion, physics::JointMotion::Limited);
    EXPECT_EQ(joint->angularZMotion, physics::JointMotion::Limited);
  }
  EXPECT_EQ(joints, 11);  // spine twice, head, and upper and lower arms and legs
#endif

  engine.runFrames(2, 0.05f);
  Quat before = animRoot.findDeep("mixamorig:LeftArm")->localRotation();
  engine.runFrames(6, 0.05f);
  EXPECT_EQ(animator->currentStateName(), "Fall");
  EXPECT_FALSE(animator->states.at(0).clip.tracks.empty());
  EXPECT_GT(Quat::angle(before, animRoot.findDeep("mixamorig:LeftArm")->localRotation()), 5.0f);
  EXPECT_EQ(capture.count("no bone"), 0u);
}

}  // namespace
}  // namespace openride::test
