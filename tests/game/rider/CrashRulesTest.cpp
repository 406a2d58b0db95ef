// The crash rules on bare objects: the pitch threshold, the remount grace and
// the single-player crash's own timing and fall count. The riding tests put
// the same components on the real bike.
#include <gtest/gtest.h>

#include "core/log/Log.h"
#include "core/physics/Contact.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Template.h"
#include "core/scene/Transform.h"
#include "game/rider/BikeHandover.h"
#include "game/rider/CairdaBAKES.h"
#include "game/rider/MotoCAIR.h"
#include "game/rider/MotoRagdollJointImitation.h"
#include "game/economy/MeusCapacetes.h"
#include "game/economy/TrousersWearer.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::rider::test {
namespace {

using bike::test::BikeWorld;

// Drives the crash components one frame at a time and reads their public state, with no rider
// input. The CairdaBAKES tests either tilt the bike past the threshold or write dislodged by hand;
// the following frames make the ragdoll, and writing false stands for the respawn. The start
// velocity is tested on a ragdoll made directly from its template. MotoCAIR is driven through
// SoloBike, which feeds it contacts and lets its own timer do the remount. Since effects appear in
// later frames, the number of frames between a write and its check is part of each test.
struct PitchCase {
  float pitch;  // degrees, + nose down, - nose up
  float roll;
  bool crash;
};

TEST(CrashThreshold, OnlyAPitchStrictlyAbove87Point9ThrowsTheRiderOff) {
  const PitchCase cases[] = {
      {87.8f, 0, false}, {-87.8f, 0, false}, {88.0f, 0, true},  {-88.0f, 0, true},
      {0, 90, false},    {0, 180, false},    {-88.0f, 40, true}, {60, 0, false},
  };
  for (const PitchCase& c : cases) {
    // A new world for each case, so no fall or grace time carries over from the one before.
    BikeWorld world;
    SceneObject& bike = world.engine.createObject("Bike");
    // The fixed yaw of 30 degrees shows that the heading does not count. The sign of the pitch
    // does not either: 88 and -88 both crash, while 87.8 and -87.8 do not.
    bike.transform().setRotation(Quat::euler(c.pitch, 30, c.roll));
    auto& crash = bike.addComponent<CairdaBAKES>();
    world.frame();
    EXPECT_EQ(crash.dislodged.value(), c.crash) << "pitch " << c.pitch << ", roll " << c.roll
                                                << ": measured " << crash.wheelieAngle;
  }
  // The threshold itself: the measured angle of a bike at exactly 87.9 is not above it.
  EXPECT_NEAR(pitchAngle(Quat::euler(87.9f, 0, 0)), 87.9f, 0.01f);
  // A bike lying flat on its side has no pitch at all, which is why roll alone does not throw the
  // rider off.
  EXPECT_NEAR(pitchAngle(Quat::euler(0, 0, 90)), 0.0f, 0.01f);
}

TEST(CrashThreshold, ARemountedRiderHasFiveSecondsOfGrace) {
  BikeWorld world;
  SceneObject& bike = world.engine.createObject("Bike");
  auto& crash = bike.addComponent<CairdaBAKES>();
  crash.ragdollTemplate = TemplateRef{"ragdoll"};
  // Nothing turns this bare bike back, so it stays at 89 degrees throughout and would crash again
  // in any frame outside the grace.
  bike.transform().setRotation(Quat::euler(-89, 0, 0));
  world.frame();
  ASSERT_TRUE(crash.dislodged.value());
  // The frame before only decided the crash; the ragdoll is made in this one.
  world.frame();
  ASSERT_TRUE(crash.instantiatedRagdoll);

  crash.dislodged = false;  // the respawn
  world.frame();
  EXPECT_FALSE(crash.instantiatedRagdoll) << "the remount destroys the ragdoll";
  EXPECT_NEAR(crash.safeTime, 5.0f - BikeWorld::kFrame, 1e-4f) << "set to 5 at the remount, counted down from that frame on";
  // With the remount frame this comes to just over 4.8 s, still under 5. The next 0.3 s bring it
  // to just over 5.1 s, past the end of the grace.
  world.run(4.8f);
  EXPECT_FALSE(crash.dislodged.value()) << "still inside the grace, standing at 89 degrees";
  world.run(0.3f);
  EXPECT_TRUE(crash.dislodged.value()) << "the grace is over";
}

TEST(CrashThreshold, ARemountDuringADeliveryShowsTheDeliveryBag) {
  BikeWorld world;
  SceneObject& bike = world.engine.createObject("Bike");
  // Here world:: still means the namespace, although a local variable has the same name: before ::
  // the lookup ignores variables.
  auto& delivery = bike.addComponent<world::ControleEntregador>();
  SceneObject& bag = world.engine.createObject("Bag", &bike.transform());
  delivery.bag = &bag;
  auto& crash = bike.addComponent<CairdaBAKES>();
  delivery.isOnDelivery = true;
  world.frame();
  bag.setActive(false);  // hidden while the rider was off
  crash.dislodged = true;
  world.frame();
  // The fall alone leaves the bag hidden, so its return below can only come from the remount.
  EXPECT_FALSE(bag.isActiveOwn());
  crash.dislodged = false;
  world.frame();
  EXPECT_TRUE(bag.isActiveOwn());
}

TEST(CrashThreshold, TheRagdollWearsWhatTheRiderWore) {
  BikeWorld world;
  world.ground();
  bike::fisicaBIKES& bike = world.spawn("moto");
  world.frame();
  auto* helmets = bike.object().componentInSubtree<economy::MeusCapacetes>();
  auto* trousers = bike.object().componentInSubtree<economy::TrousersWearer>();
  ASSERT_TRUE(helmets && trousers);
  // The two choices differ from each other and from 0, so a mixed-up index or a fixed first item
  // would fail.
  helmets->selectedCapacetesIndex = 2;
  trousers->selectedTrousersIndex = 1;
  world.frame();
  auto* crash = bike.object().component<CairdaBAKES>();
  crash->dislodged = true;
  // One frame is enough here, because dislodged was set by hand and no frame is spent on measuring
  // the pitch.
  world.frame();
  ASSERT_TRUE(crash->instantiatedRagdoll);
  Transform& ragdoll = crash->instantiatedRagdoll->transform();
  // All three helmets are checked, not just the chosen one: Helmet2 must be on, and Helmet0 and
  // Helmet1 off.
  for (int i = 0; i < 3; ++i) {
    Transform* helmet = ragdoll.findDeep("Helmet" + std::to_string(i));
    ASSERT_NE(helmet, nullptr);
    EXPECT_EQ(helmet->object().isActiveOwn(), i == 2) << "Helmet" << i;
  }
  int legs = 0;
  // The trousers are split over four leg bones, each with its own set of three, so the choice has
  // to reach every bone.
  for (const char* bone : {"mixamorig:LeftUpLeg", "mixamorig:LeftLeg", "mixamorig:RightUpLeg", "mixamorig:RightLeg"}) {
    Transform* leg = ragdoll.findDeep(bone);
    ASSERT_NE(leg, nullptr) << bone;
    for (int i = 0; i < 3; ++i) {
      Transform* pair = leg->find("Trousers" + std::to_string(i));
      ASSERT_NE(pair, nullptr);
      EXPECT_EQ(pair->object().isActiveOwn(), i == 1) << bone << " Trousers" << i;
    }
    ++legs;
  }
  EXPECT_EQ(legs, 4);
}

TEST(CrashThreshold, DestroyingTheBikeDestroysItsRagdoll) {
  BikeWorld world;
  SceneObject& bike = world.engine.createObject("Bike");
  auto& crash = bike.addComponent<CairdaBAKES>();
  crash.ragdollTemplate = TemplateRef{"ragdoll"};
  crash.dislodged = true;
  world.frame();
  // A copy of the Ref, because crash goes away with the bike. It turns empty once the ragdoll is
  // destroyed, where a plain pointer would dangle.
  Ref<SceneObject> ragdoll = crash.instantiatedRagdoll;
  ASSERT_TRUE(ragdoll);
  world.engine.destroy(bike);
  world.frame();
  world.frame();
  EXPECT_FALSE(ragdoll);
}

TEST(RagdollStart, EveryBodyPartStartsWithTheBikesVelocityTimesTheLaunchFactor) {
  BikeWorld world;
  world.ground();
  bike::fisicaBIKES& bike = world.spawn("moto");
  world.frame();
  // Made high above the ground, so that no contact changes the speeds before they are read.
  auto made = instantiate("ragdoll", {0, 40, 0}, Quat::identity());
  ASSERT_TRUE(made) << made.error().message;
  auto* imitation = made.value()->component<MotoRagdollJointImitation>();
  ASSERT_NE(imitation, nullptr);
  // Both the factor and the bike's velocity must be set before the next frame, in which the
  // ragdoll starts: 10 times 1.5 gives the expected 15.
  imitation->launchVelocityMultiplier = 1.5f;
  bike.rb->setVelocity({0, 0, 10});
  world.frame();
  const auto parts = made.value()->componentsInSubtree<physics::RigidBody>(true);
  // Keeps the loop below from passing on an empty or nearly empty list.
  ASSERT_GE(parts.size(), 10u);
  for (auto* part : parts) {
    // The margin of 0.3 leaves room for what the physics does within the frame. The vertical speed
    // is not checked, since gravity changes it.
    EXPECT_NEAR(part->velocity().z, 15.0f, 0.3f) << part->object().name();
    EXPECT_NEAR(part->velocity().x, 0.0f, 0.3f) << part->object().name();
  }
}

// A bare bike with MotoCAIR and a scene object as its ragdoll template. The pointers belong to the
// engine inside world and are valid only as long as it is.
struct SoloBike {
  BikeWorld world;
  SceneObject* bike = nullptr;
  SceneObject* ragdollModel = nullptr;
  MotoCAIR* crash = nullptr;

  SoloBike() {
    bike = &world.engine.createObject("Bike");
    ragdollModel = &world.engine.createObject("RagdollModel");
    // Set apart from the bike at the origin, so the ragdoll's position shows that it starts where
    // the model stands.
    ragdollModel->transform().setPosition({3, 0, 0});
    crash = &bike->addComponent<MotoCAIR>();
    crash->impactThreshold = 6;
    crash->ragdollTemplate = Ref<SceneObject>(ragdollModel);
    world.frame();
  }
  // Calls the contact handler directly, with only the relative velocity filled in. Callers run at
  // least one frame before they look at the result.
  void hit(float speed) {
    Contact contact;
    contact.relativeVelocity = {0, 0, speed};
    crash->onContactBegin(contact);
  }
};

TEST(SinglePlayerCrash, AHardContactThrowsTheRiderOffAndThe43SecondRemountPutsItBack) {
  SoloBike solo;
  solo.hit(6.0f);
  solo.world.frame();
  EXPECT_FALSE(solo.crash->dislodged) << "a contact at exactly the threshold is not hard enough";

  log::Capture log;
  solo.hit(6.5f);
  solo.world.frame();
  ASSERT_TRUE(solo.crash->dislodged);
  ASSERT_TRUE(solo.crash->instantiatedRagdoll);
  EXPECT_EQ(solo.crash->countDead, 1);
  EXPECT_TRUE(log.contains("pode cair dnovo"));
  EXPECT_TRUE(approxEqual(solo.crash->instantiatedRagdoll->transform().localScale(), {1.16f, 1.16f, 1.16f}, 1e-5f));
  EXPECT_TRUE(approxEqual(solo.crash->instantiatedRagdoll->transform().position(), {3, 0, 0}, 1e-4f));

  // The fall is followed by 2.0 + 2.2 = 4.2 s, short of the 4.3 s remount, and the last 0.2 s pass
  // it. Had the second hit restarted the timer, the rider would stay off until about 6.3 s and the
  // later check would fail.
  solo.world.run(2.0f);
  solo.hit(9.0f);  // already off: changes nothing, the remount keeps its time
  solo.world.run(2.2f);
  EXPECT_TRUE(solo.crash->dislodged);
  EXPECT_EQ(solo.crash->countDead, 1);
  solo.world.run(0.2f);
  EXPECT_FALSE(solo.crash->dislodged) << "back on 4.3 s after the fall";
  // The ragdoll is looked for one frame after the remount, which gives the component a frame to
  // remove it.
  solo.world.frame();
  EXPECT_FALSE(solo.crash->instantiatedRagdoll);
}

TEST(SinglePlayerCrash, TheThirdFallAndEveryLaterOneScheduleTheAdvert) {
  SoloBike solo;
  // Counted before the first fall, with the bike and the model already in it, so a leftover
  // ragdoll shows as one object too many.
  const std::size_t objectsRiding = solo.world.engine.activeScene().objects().size();
  // Four falls, so that the last shows the count going on past 3 instead of starting over.
  for (int fall = 1; fall <= 4; ++fall) {
    log::Capture log;
    solo.hit(20);
    solo.world.frame();
    EXPECT_EQ(solo.crash->countDead, fall);
    EXPECT_EQ(solo.crash->isInvoking("CarregaADS"), fall >= 3) << "fall " << fall;
    EXPECT_EQ(log.contains("resetar o jogo e chamar um anuncio"), fall >= 3) << "fall " << fall;
    EXPECT_EQ(solo.world.engine.activeScene().objects().size(), objectsRiding + 1) << "one ragdoll at a time";
    // Longer than the 4.3 s remount, so each fall starts with the rider back on; a hit while off
    // would not count.
    solo.world.run(4.5f);
    ASSERT_FALSE(solo.crash->dislodged);
    EXPECT_EQ(solo.world.engine.activeScene().objects().size(), objectsRiding) << "the ragdoll is not left behind";
    // The scale is written to the shared model, so multiplying would add up: 1.16 after one fall,
    // about 1.35 after two.
    EXPECT_TRUE(approxEqual(solo.ragdollModel->transform().localScale(), {1.16f, 1.16f, 1.16f}, 1e-5f))
        << "set, not multiplied";
  }
}

}  // namespace
}  // namespace openride::rider::test
