// A host and two clients over loopback UDP in one process, each its own game
// (own Engine, scene and copies): spawns and owners, change handlers on every
// peer, refusals of what a non-owner may not do, late join, disconnects, and
// bad input closing only the connection that sent it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/log/Log.h"
#include "tests/platform/enet/NetTestWorld.h"

namespace openride::nettest {
namespace {

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class NetSession : public ::testing::Test {
 protected:
  Peer host, c1, c2;
  std::vector<Peer*> all{&host, &c1, &c2};

  void SetUp() override {
    ASSERT_TRUE(startPlainHost(host));
  }

  void connect(Peer& client, std::uint64_t expectedId) {
    client.engine.makeCurrent();
    client.transport->setConnectionData("127.0.0.1", host.transport->boundPort());
    ASSERT_TRUE(client.manager->startClient());
    ASSERT_TRUE(runUntil(all, [&] { return client.manager->isConnectedClient(); })) << "client never connected";
    EXPECT_EQ(client.manager->localClientId(), expectedId);
  }

  /// Every peer in `peers` has the bikes of every client in `owners`.
  bool bikesEverywhere(const std::vector<Peer*>& peers, const std::vector<std::uint64_t>& owners) {
    for (Peer* p : peers) {
      for (std::uint64_t o : owners) {
        if (!p->bikeOf(o)) return false;
      }
    }
    return true;
  }

  void connectBoth() {
    connect(c1, 1);
    connect(c2, 2);
    ASSERT_TRUE(runUntil(all, [&] { return bikesEverywhere(all, {0, 1, 2}); })) << "bikes did not spawn everywhere";
  }
};

TEST_F(NetSession, SpawnsEveryPlayersObjectsWithTheirOwnersOnEveryPeer) {
  connectBoth();
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 1, 2}));
  for (Peer* p : all) {
    EXPECT_EQ(p->count("Player"), 3u);
    EXPECT_EQ(p->count("Bike"), 3u);
    for (std::uint64_t owner : {0, 1, 2}) {
      RiderState* bike = p->bikeOf(owner);
      EXPECT_EQ(bike->isOwner(), p->manager->localClientId() == owner) << "owner " << owner;
      EXPECT_EQ(bike->isHost(), p == &host);
      // Spawned as each client's player object, kept across scene loads.
      EXPECT_TRUE(bike->netObject()->isPlayerObject());
      EXPECT_TRUE(bike->object().keptAcrossLoads());
      EXPECT_EQ(p->manager->playerObject(owner), bike->netObject());
    }
  }
  // Every copy of one object carries the host's object id.
  EXPECT_EQ(c1.bikeOf(2)->objectId(), host.bikeOf(2)->objectId());
  EXPECT_EQ(c2.bikeOf(1)->objectId(), host.bikeOf(1)->objectId());
}

TEST_F(NetSession, ChangeHandlersRunOnEveryPeerWithPreviousAndCurrentValues) {
  connectBoth();
  c1.engine.makeCurrent();
  EXPECT_TRUE(c1.bikeOf(1)->lean.set(0.5f));
  host.engine.makeCurrent();
  host.bikeOf(0)->playerName = FixedString32("Anfitriã");
  const std::string leanChange = "lean 0.000000->0.500000";
  ASSERT_TRUE(runUntil(all, [&] {
    return has(host.bikeOf(1)->changes, leanChange) && has(c2.bikeOf(1)->changes, leanChange) &&
           has(c1.bikeOf(0)->changes, "name ->Anfitriã") && has(c2.bikeOf(0)->changes, "name ->Anfitriã");
  }));
  EXPECT_TRUE(has(c1.bikeOf(1)->changes, leanChange));  // the writer's own copy too

  // The same value again is no change: nothing runs anywhere.
  const auto before = c2.bikeOf(1)->changes.size();
  c1.engine.makeCurrent();
  c1.bikeOf(1)->lean = 0.5f;
  runFor(all, 0.3);
  EXPECT_EQ(c2.bikeOf(1)->changes.size(), before);
  EXPECT_EQ(host.bikeOf(1)->changes.size(), before);
}

TEST_F(NetSession, TheOwnersTransformReachesTheOtherCopies) {
  connectBoth();
  c1.engine.makeCurrent();
  c1.bikeOf(1)->transform().setPosition({10, 1, 5});
  c1.bikeOf(1)->transform().setRotation(Quat::euler(0, 90, 0));
  ASSERT_TRUE(runUntil(all, [&] {
    return Vec3::distance(host.bikeOf(1)->transform().position(), {10, 1, 5}) < 0.05f &&
           Vec3::distance(c2.bikeOf(1)->transform().position(), {10, 1, 5}) < 0.05f;
  }));
  EXPECT_TRUE(approxEqual(c2.bikeOf(1)->transform().rotation(), Quat::euler(0, 90, 0), 1.0f));
  // A non-owner's copy does not push its pose back.
  EXPECT_TRUE(approxEqual(c1.bikeOf(1)->transform().position(), Vec3{10, 1, 5}));
}

TEST_F(NetSession, ANonOwnerIsRefusedOnItsOwnSideAndAgainOnTheHost) {
  connectBoth();
  log::Capture capture;
  c2.engine.makeCurrent();
  RiderState* othersBike = c2.bikeOf(1);
  EXPECT_FALSE(othersBike->lean.set(0.9f));
  EXPECT_EQ(othersBike->lean.value(), 0.0f);
  EXPECT_TRUE(capture.contains("refused a write to variable 0 of RiderState"));

  auto* othersPlayer = c2.manager->playerObject(1);
  ASSERT_NE(othersPlayer, nullptr);
  // The player object is the bike now; its probe sits on the Player object.
  PlayerProbe* othersProbe = nullptr;
  for (PlayerProbe* p : c2.engine.findAll<PlayerProbe>()) {
    if (p->ownerClientId() == 1) othersProbe = p;
  }
  ASSERT_NE(othersProbe, nullptr);
  capture.clear();
  EXPECT_FALSE(othersProbe->sendServerRequest(kStopHostRequest));
  EXPECT_TRUE(capture.contains(kOwnershipRefusal, log::Level::Error));

  // A modified client that skips its own checks: the host refuses again.
  capture.clear();
  ByteWriter value;
  value.writeFloat(0.9f);
  sendAsIs(c2, ValuesMessage{othersBike->objectId(), {{0, 0, value.take()}}});
  sendAsIs(c2, RequestMessage{othersProbe->objectId(), 0, kStopHostRequest, {}});
  ASSERT_TRUE(runUntil(all, [&] {
    return capture.contains("from client 2: it does not own the object") &&
           capture.contains(kOwnershipRefusal, log::Level::Error);
  }));
  runFor(all, 0.3);
  EXPECT_EQ(host.bikeOf(1)->lean.value(), 0.0f);
  EXPECT_EQ(c1.bikeOf(1)->lean.value(), 0.0f);
  PlayerProbe* hostCopy = nullptr;
  for (PlayerProbe* p : host.engine.findAll<PlayerProbe>()) {
    if (p->ownerClientId() == 1) hostCopy = p;
  }
  ASSERT_NE(hostCopy, nullptr);
  EXPECT_FALSE(hostCopy->stopRequested);
  EXPECT_TRUE(c2.manager->isConnectedClient()) << "a refusal is not a reason to drop the client";

  // The owner itself gets through, and the handler knows who sent it.
  c1.engine.makeCurrent();
  PlayerProbe* ownProbe = nullptr;
  for (PlayerProbe* p : c1.engine.findAll<PlayerProbe>()) {
    if (p->isOwner() && p->isSpawned()) ownProbe = p;
  }
  ASSERT_NE(ownProbe, nullptr);
  EXPECT_TRUE(ownProbe->sendServerRequest(kStopHostRequest));
  EXPECT_TRUE(runUntil(all, [&] { return hostCopy->stopRequested; }));
}

TEST_F(NetSession, ALateJoinerGetsEveryObjectWithItsCurrentValues) {
  connect(c1, 1);
  ASSERT_TRUE(runUntil(all, [&] { return bikesEverywhere({&host, &c1}, {0, 1}); }));
  c1.engine.makeCurrent();
  RiderState* bike = c1.bikeOf(1);
  bike->lean = 0.25f;
  bike->playerName = FixedString32("Rider One");
  bike->dislodged = true;
  bike->active = 3;
  bike->transform().setPosition({4, 0, -2});
  host.engine.makeCurrent();
  host.bikeOf(0)->playerName = FixedString32("Host");
  ASSERT_TRUE(runUntil(all, [&] {
    RiderState* h = host.bikeOf(1);
    return h->active.value() == 3 && h->playerName.value().str() == "Rider One" &&
           Vec3::distance(h->transform().position(), {4, 0, -2}) < 0.05f;
  }));

  connect(c2, 2);
  ASSERT_TRUE(runUntil(all, [&] { return bikesEverywhere(all, {0, 1, 2}); }));
  RiderState* late = c2.bikeOf(1);
  EXPECT_EQ(late->lean.value(), 0.25f);
  EXPECT_EQ(late->playerName.value().str(), "Rider One");
  EXPECT_TRUE(late->dislodged.value());
  EXPECT_EQ(late->active.value(), 3);
  EXPECT_EQ(c2.bikeOf(0)->playerName.value().str(), "Host");
  EXPECT_TRUE(approxEqual(late->transform().position(), Vec3{4, 0, -2}, 0.05f));
  // Values a copy starts with are not changes.
  EXPECT_TRUE(late->changes.empty());
}

TEST_F(NetSession, ClientDisconnectAndHostStopRaiseTheirEvents) {
  connectBoth();
  std::vector<std::uint64_t> hostSawLeave, c1SawLeave;
  int serverStopped = 0, hostClientStopped = 0, c1Stopped = 0, c2Stopped = 0;
  host.manager->onClientDisconnected.addListener([&](std::uint64_t id) { hostSawLeave.push_back(id); });
  host.manager->onServerStopped.addListener([&] { ++serverStopped; });
  host.manager->onClientStopped.addListener([&] { ++hostClientStopped; });
  c1.manager->onClientDisconnected.addListener([&](std::uint64_t id) { c1SawLeave.push_back(id); });
  c1.manager->onClientStopped.addListener([&] {
    // The game's handler order: the disconnect (storing the message) came first.
    EXPECT_EQ(c1SawLeave.size(), 1u);
    ++c1Stopped;
  });
  c2.manager->onClientStopped.addListener([&] { ++c2Stopped; });

  c2.engine.makeCurrent();
  c2.manager->shutdown();
  EXPECT_EQ(c2Stopped, 1);
  ASSERT_TRUE(runUntil(all, [&] { return hostSawLeave == std::vector<std::uint64_t>{2}; }));
  // What client 2 owned left with it, on every remaining peer.
  ASSERT_TRUE(runUntil(all, [&] { return !host.bikeOf(2) && !c1.bikeOf(2) && c1.count("Player") == 2; }));
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(c2.count("Bike"), 0u);

  host.engine.makeCurrent();
  host.manager->shutdown();
  EXPECT_EQ(serverStopped, 1);
  EXPECT_EQ(hostClientStopped, 1);
  ASSERT_TRUE(runUntil(all, [&] { return c1Stopped == 1; }));
  EXPECT_EQ(c1SawLeave, (std::vector<std::uint64_t>{1}));
  runFor(all, 0.1);
  EXPECT_EQ(c1.count("Bike"), 0u);
  EXPECT_FALSE(c1.manager->isRunning());
}

TEST_F(NetSession, AMalformedMessageClosesOnlyTheConnectionThatSentIt) {
  connectBoth();
  int c2Stopped = 0;
  c2.manager->onClientStopped.addListener([&] { ++c2Stopped; });
  log::Capture capture;
  const std::vector<std::uint8_t> garbage{kProtocolVersion, 99, 1, 2, 3};
  c2.transport->send(c2.manager->hostConnection(), Channel::Reliable, garbage.data(), garbage.size());
  c2.transport->flush();
  ASSERT_TRUE(runUntil(all, [&] { return capture.contains("closing the connection of client 2: unknown message kind 99"); }));
  ASSERT_TRUE(runUntil(all, [&] { return c2Stopped == 1 && !host.bikeOf(2); }));

  // Client 1 goes on as before.
  EXPECT_TRUE(c1.manager->isConnectedClient());
  c1.engine.makeCurrent();
  c1.bikeOf(1)->lean = -0.5f;
  EXPECT_TRUE(runUntil(all, [&] { return host.bikeOf(1)->lean.value() == -0.5f; }));
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0, 1}));
}

TEST_F(NetSession, AClientSendingWhatOnlyTheHostSendsIsClosed) {
  connectBoth();
  log::Capture capture;
  const std::size_t hostBikes = host.count("Bike");
  // A well-formed spawn, but only the host spawns: a modified client claiming
  // one must not get an object built on the host.
  SpawnMessage spawn;
  spawn.objectId = 999;
  spawn.templateName = "Bike";
  spawn.ownerClientId = 2;
  sendAsIs(c2, spawn);
  ASSERT_TRUE(runUntil(all, [&] {
    return capture.contains("closing the connection of client 2: a client may not send a spawn message (kind 2)");
  }));
  ASSERT_TRUE(runUntil(all, [&] { return !c2.manager->isRunning() && !host.bikeOf(2); }));
  EXPECT_EQ(host.manager->findObject(999), nullptr);
  EXPECT_EQ(host.count("Bike"), hostBikes - 1);  // client 2's own bike left with it, nothing came
  EXPECT_TRUE(c1.manager->isConnectedClient());
}

TEST_F(NetSession, AValueOfTheWrongShapeClosesTheConnection) {
  connectBoth();
  log::Capture capture;
  // A name claiming 200 bytes.
  sendAsIs(c1, ValuesMessage{c1.bikeOf(1)->objectId(), {{0, 1, {200, 'x'}}}});
  ASSERT_TRUE(runUntil(all, [&] { return capture.contains("closing the connection of client 1: a bad value"); }));
  EXPECT_TRUE(runUntil(all, [&] { return !c1.manager->isRunning(); }));
  EXPECT_TRUE(c2.manager->isConnectedClient());
}

}  // namespace
}  // namespace openride::nettest

namespace openride::nettest {
namespace {

TEST(NetTick, TheTickEventFollowsTheTickRate) {
  Peer host;
  host.transport->setConnectionData("127.0.0.1", 0);
  ASSERT_TRUE(host.manager->startHost());
  int ticks = 0;
  const int listener = host.manager->onTick.addListener([&] { ++ticks; });
  host.engine.runFrames(120, 1.0f / 60);  // two seconds at the default 30 Hz
  EXPECT_NEAR(ticks, 60, 1);
  ticks = 0;
  host.manager->tickRate = 10;
  host.engine.runFrames(120, 1.0f / 60);
  EXPECT_NEAR(ticks, 20, 1);
  ticks = 0;
  host.engine.runFrame(2.0f);  // a stall raises a few ticks, not twenty
  EXPECT_LE(ticks, 3);
  host.manager->onTick.removeListener(listener);
  ticks = 0;
  host.engine.runFrames(30, 1.0f / 60);
  EXPECT_EQ(ticks, 0);  // a detached handler runs no more
}

TEST(NetClient, AHostThatNeverAnswersEndsInDisconnectAndStop) {
  // A port that was just free: nobody listens there.
  std::uint16_t deadPort = 0;
  {
    Peer probe;
    probe.transport->setConnectionData("127.0.0.1", 0);
    ASSERT_TRUE(probe.manager->startHost());
    deadPort = probe.transport->boundPort();
    probe.manager->shutdown();
  }
  Peer client;
  client.transport->timeoutSeconds = 3;
  client.transport->setConnectionData("127.0.0.1", deadPort);
  int disconnected = 0, stopped = 0;
  client.manager->onClientDisconnected.addListener([&](std::uint64_t) { ++disconnected; });
  client.manager->onClientStopped.addListener([&] { ++stopped; });
  EXPECT_TRUE(client.manager->startClient());  // the attempt started; the answer comes later
  EXPECT_TRUE(runUntil({&client}, [&] { return stopped == 1; }, 30));
  EXPECT_EQ(disconnected, 1);
  EXPECT_FALSE(client.manager->isRunning());
}

}  // namespace
}  // namespace openride::nettest
