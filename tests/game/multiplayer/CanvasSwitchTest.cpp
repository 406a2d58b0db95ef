// The respawn button in a real session over loopback UDP: the client's
// CanvasSwitch follows the crash flag of the client's own bike only, a frame
// behind it, and its reset puts that bike on the spawn place.
#include <gtest/gtest.h>

#include <cmath>

#include "core/net/NetObject.h"
#include "core/prefs/Preferences.h"
#include "game/multiplayer/CanvasSwitch.h"
#include "game/rider/CairdaBAKES.h"
#include "tests/game/bike/LoopbackPeers.h"

namespace openride::multiplayer::test {
namespace {

using bike::test::Peer;
using bike::test::connect;
using bike::test::runUntil;
using bike::test::spawnBike;
using rider::CairdaBAKES;

/// Runs exactly one frame of each peer, host first.
void frame(Peer& host, Peer& client) {
  int n = 0;
  runUntil(host, client, [&] { return ++n >= 1; });
}

CairdaBAKES* crashOwnedBy(Peer& peer, bool owned) {
  for (CairdaBAKES* c : peer.world.engine.findAll<CairdaBAKES>())
    if (c->isSpawned() && c->isOwner() == owned) return c;
  return nullptr;
}

TEST(CanvasSwitch, TheButtonFollowsOnlyTheLocalBikesCrashAndResetMovesThatBike) {
  prefs::Preferences::install(nullptr);
  Peer host;
  Peer client;
  ASSERT_TRUE(connect(host, client));
  // The host's own bike first, so a switch that took the first crash component it met would take it.
  ASSERT_TRUE(spawnBike(host, client, "moto", {0, 0.33f, 0}, false));
  host.world.engine.makeCurrent();
  SceneObject* ridden = host.manager->instantiate("moto", {6, 0.33f, 0});
  ASSERT_TRUE(ridden);
  ASSERT_TRUE(ridden->component<net::NetObject>()->spawnWithOwnership(client.manager->localClientId()));
  ASSERT_TRUE(runUntil(host, client, [&] { return crashOwnedBy(client, true) && crashOwnedBy(client, false); }));

  client.world.engine.makeCurrent();
  SceneObject& canvas = client.world.engine.createObject("ControllerCanvas");
  SceneObject& button = client.world.engine.createObject("respawnBtn");
  button.setActive(false);
  SceneObject& spawn = client.world.engine.createObject("Spawner0");
  spawn.transform().setPosition({-20, 0.5f, 14});
  CanvasSwitch& canvasSwitch = canvas.addComponent<CanvasSwitch>();
  canvasSwitch.respawnBtn = Ref<SceneObject>(&button);
  canvasSwitch.Spawn = Ref<SceneObject>(&spawn);
  frame(host, client);
  frame(host, client);
  CairdaBAKES* mine = crashOwnedBy(client, true);
  ASSERT_EQ(canvasSwitch.mt.get(), mine) << "the switch took another player's bike";
  EXPECT_FALSE(button.isActiveOwn());

  // The host's rider falls: the client's copy shows it, the client's button stays hidden.
  host.world.engine.makeCurrent();
  crashOwnedBy(host, true)->dislodged = true;
  ASSERT_TRUE(runUntil(host, client, [&] { return crashOwnedBy(client, false)->dislodged.value(); }));
  frame(host, client);
  EXPECT_FALSE(button.isActiveOwn()) << "another player's crash showed the local respawn button";

  // The local rider falls: shown the next frame, hidden the frame after the flag clears.
  client.world.engine.makeCurrent();
  mine->dislodged = true;
  EXPECT_FALSE(button.isActiveOwn());
  frame(host, client);
  EXPECT_TRUE(button.isActiveOwn());
  client.world.engine.makeCurrent();
  mine->dislodged = false;
  frame(host, client);
  EXPECT_FALSE(button.isActiveOwn());

  // Reset: to the spawn place, turned as it was; the host's bike stays where it is.
  const Vec3 hostBikeAt = crashOwnedBy(client, false)->transform().position();
  const Quat turned = mine->transform().rotation();
  client.world.engine.makeCurrent();
  ASSERT_TRUE(canvasSwitch.callOperation("reset").ok()) << "the options' reset binds to it by name";
  const Vec3 at = mine->transform().position();
  EXPECT_NEAR(at.x, -20, 1e-4f);
  EXPECT_NEAR(at.y, 0.5f, 1e-4f);
  EXPECT_NEAR(at.z, 14, 1e-4f);
  EXPECT_NEAR(std::abs(Quat::dot(mine->transform().rotation(), turned)), 1.0f, 1e-5f);
  EXPECT_NEAR((crashOwnedBy(client, false)->transform().position() - hostBikeAt).length(), 0, 1e-4f);
}

}  // namespace
}  // namespace openride::multiplayer::test
