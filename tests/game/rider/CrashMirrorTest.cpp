// The crash in a real session over loopback UDP: the host rides the bike, a
// client holds a copy. Only the owner writes `dislodged`; the copy sees it,
// makes its own ragdoll, and lets the bike go 0.25 s later; the ragdoll
// requests of a copy that does not own the bike are refused.
#include <gtest/gtest.h>

#include "core/log/Log.h"
#include "core/net/NetObject.h"
#include "core/prefs/Preferences.h"
#include "game/rider/CairdaBAKES.h"
#include "tests/game/bike/LoopbackPeers.h"

namespace openride::rider::test {
namespace {

using bike::test::BikeWorld;
using bike::test::Peer;
using bike::test::connect;
using bike::test::runUntil;
using bike::test::spawnBike;

void frames(Peer& a, Peer& b, int count) {
  int n = 0;
  runUntil(a, b, [&] { return ++n >= count; });
}

TEST(CrashMirror, OnlyTheOwnerThrowsTheRiderOffAndTheCopyShowsIt) {
  prefs::Preferences::install(nullptr);
  Peer host;
  Peer client;
  ASSERT_TRUE(connect(host, client));

  ASSERT_TRUE(spawnBike(host, client, "moto", {0, 0.33f, 0}, false));
  CairdaBAKES& owner = *host.find<CairdaBAKES>();
  CairdaBAKES& copy = *client.find<CairdaBAKES>();
  ASSERT_TRUE(owner.isOwner());
  ASSERT_FALSE(copy.isOwner());

  {
    // A copy writes nothing and asks the host for no ragdoll: refused where it is sent.
    client.world.engine.makeCurrent();
    log::Capture log;
    copy.dislodged = true;
    EXPECT_FALSE(copy.dislodged.value());
    EXPECT_FALSE(copy.SpawnRagdollServerRpc({0, 1, 0}, Quat::identity(), 0));
    EXPECT_FALSE(copy.DespawnRagdollServerRpc(0));
    EXPECT_EQ(log.count(net::kOwnershipRefusal), 2u);
  }
  frames(host, client, 30);
  EXPECT_FALSE(owner.dislodged.value()) << "the copy's write never reached the owner";
  EXPECT_FALSE(owner.instantiatedRagdoll);

  // The owner's bike stood on its nose: the owner decides, the copy follows.
  host.world.engine.makeCurrent();
  owner.dislodged = true;
  ASSERT_TRUE(runUntil(host, client, [&] { return copy.dislodged.value() && copy.instantiatedRagdoll; }))
      << "the crash never reached the copy";
  EXPECT_TRUE(owner.instantiatedRagdoll);
  const Vec3 copyCentre = copy.Controladordamoto->rb->centerOfMass();
  frames(host, client, 30);
  EXPECT_FALSE(copy.Controladordamoto->enabled()) << "the copy's controller goes off 0.25 s after the crash";
  EXPECT_TRUE(approxEqual(copy.Controladordamoto->rb->centerOfMass(), copyCentre, 1e-5f))
      << "only the owner drops the centre of mass";

  host.world.engine.makeCurrent();
  owner.dislodged = false;
  ASSERT_TRUE(runUntil(host, client, [&] { return !copy.dislodged.value() && !copy.instantiatedRagdoll; }))
      << "the remount never reached the copy";
  frames(host, client, 30);
  EXPECT_TRUE(copy.Controladordamoto->enabled());
  EXPECT_FALSE(owner.instantiatedRagdoll);
  EXPECT_TRUE(approxEqual(copy.Controladordamoto->rb->centerOfMass(), copy.Controladordamoto->centerOfMassOffset, 1e-4f));
}

}  // namespace
}  // namespace openride::rider::test
