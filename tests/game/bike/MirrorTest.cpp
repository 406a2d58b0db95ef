// A bike in a real session over loopback UDP: the host rides it, a client
// holds a copy. The copy only mirrors: it adds no forces, runs none of the
// owner's steps, spins its drawn wheels from the replicated spin and shows
// the rider's name on its one name plate.
#include <cmath>

#include <gtest/gtest.h>

#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/prefs/Preferences.h"
#include "core/gui/Text.h"
#include "tests/game/bike/LoopbackPeers.h"

namespace openride::bike::test {
namespace {

fisicaBIKES* bikeOf(Peer& p) { return p.world.engine.findFirst<fisicaBIKES>(); }

TEST(Mirror, AClientsCopyOfTheHostsBikeOnlyMirrors) {
  prefs::Preferences::install(nullptr);
  prefs::Preferences::setString("playername", "Rider One");
  Peer host;
  Peer client;
  ASSERT_TRUE(connect(host, client));

  ASSERT_TRUE(spawnMoto(host, client));

  fisicaBIKES& ridden = *bikeOf(host);
  fisicaBIKES& copy = *bikeOf(client);
  EXPECT_TRUE(ridden.isOwner());
  EXPECT_FALSE(copy.isOwner());
  EXPECT_FALSE(ridden.NamePlate) << "the rider's own bike has no name plate";
  ASSERT_TRUE(copy.NamePlate);
  EXPECT_EQ(copy.NamePlate->transform().parent(), &copy.transform());
  EXPECT_GT(copy.NamePlate->transform().localPosition().y, 1.0f) << "the plate stands at its template's height";
  // The replicated pose places the copy; no body of it is left to the solver.
  for (physics::RigidBody* body : copy.object().componentsInSubtree<physics::RigidBody>(true))
    EXPECT_TRUE(body->kinematic()) << body->object().name();
  EXPECT_EQ(copy.transform().find("Controls"), nullptr) << "the touch controls are the owner's alone";

  // Whatever a stray control writes into the copy, the copy's step adds nothing.
  copy.customAccelerationAxis = 1;
  copy.wheelieInput = true;
  const float copyDrag = copy.rb->angularDamping();
  const Vec3 copyCentre = copy.rb->centerOfMass();

  host.world.engine.makeCurrent();
  BikeWorld::setThrottle(ridden, 1);
  Transform& drawnRear = copy.motoGeometry.rVisualWheel->transform();
  const Quat drawnRearBefore = drawnRear.localRotation();
  ASSERT_TRUE(runUntil(host, client, [&] { return copy.deltaAngularVelocity.value() > 5; }))
      << "the rear wheel's spin never reached the copy";
  // A count of frames, not of wall-clock time: a loaded machine runs fewer frames per second.
  int frames = 0;
  runUntil(host, client, [&] { return ++frames >= 50; });

  EXPECT_GT(BikeWorld::speedOf(ridden), 3.0f);
  EXPECT_GT(ridden.engineSettings.currentGear, 0);
  EXPECT_EQ(copy.engineSettings.currentGear, 0) << "the copy computes no gears";
  EXPECT_EQ(copy.currGear, 0);
  EXPECT_FLOAT_EQ(copy.rb->angularDamping(), copyDrag) << "the copy's wheelie step did not run";
  EXPECT_TRUE(approxEqual(copy.rb->centerOfMass(), copyCentre, 1e-5f));
  EXPECT_GT(Quat::angle(drawnRearBefore, drawnRear.localRotation()), 1.0f) << "the drawn rear wheel spins";
  // The copy trails the owner by the datagrams still on their way; it catches up within a few frames.
  EXPECT_TRUE(runUntil(host, client, [&] { return std::fabs(copy.pickUpSpeed.value() - ridden.pickUpSpeed.value()) < 0.2f; }))
      << "copy " << copy.pickUpSpeed.value() << ", owner " << ridden.pickUpSpeed.value();

  Transform& plate = *copy.NamePlate->transform().child(0);
  auto* label = plate.child(0)->object().component<gui::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Rider One");
  EXPECT_TRUE(copy.isNameSet);
}

}  // namespace
}  // namespace openride::bike::test
