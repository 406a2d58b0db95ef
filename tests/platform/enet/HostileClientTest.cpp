// What a modified client can push at the host over a well-formed session:
// numbers that are not numbers, and server requests by the thousand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/log/Log.h"
#include "tests/platform/enet/NetTestWorld.h"

namespace openride::nettest {
namespace {

std::vector<std::uint8_t> floatBytes(float v) {
  ByteWriter w;
  w.writeFloat(v);
  return w.take();
}

// Fixture for sessions of one host and two clients that are already playing when a test body
// starts. Client ids follow the order of joining, so c1 is client 1 and c2 is client 2; the bikeOf
// calls and expected log lines below depend on that.
class HostileClient : public ::testing::Test {
 protected:
  Peer host, c1, c2;
  std::vector<Peer*> all{&host, &c1, &c2};

  void SetUp() override {
    ASSERT_TRUE(startPlainHost(host));
    // One client at a time: the second starts only after the first is connected, which keeps the
    // ids predictable.
    for (Peer* c : {&c1, &c2}) {
      c->engine.makeCurrent();
      c->transport->setConnectionData("127.0.0.1", host.transport->boundPort());
      ASSERT_TRUE(c->manager->startClient());
      ASSERT_TRUE(runUntil(all, [&] { return c->manager->isConnectedClient(); }));
    }
    // Being connected is not enough. A bike appears only after the owner's PlayerProbe has asked
    // for it and the host has spawned it, so this waits for nine copies, three on each of three
    // peers. The tests dereference bikeOf without a null check.
    ASSERT_TRUE(runUntil(all, [&] {
      for (Peer* p : all) {
        if (!p->bikeOf(0) || !p->bikeOf(1) || !p->bikeOf(2)) return false;
      }
      return true;
    }));
  }

  // A peer also holds copies of the other players' probes, and only its own may send requests.
  // Null when there is none yet.
  PlayerProbe* ownProbe(Peer& p) {
    for (PlayerProbe* probe : p.engine.findAll<PlayerProbe>()) {
      if (probe->isOwner()) return probe;
    }
    return nullptr;
  }
};

TEST_F(HostileClient, AnOwnerCannotWriteANonFiniteNumber) {
  c1.engine.makeCurrent();
  RiderState& bike = *c1.bikeOf(1);
  // A baseline other than the initial 0, so a refused write that reset the value would show.
  bike.lean = 0.5f;
  log::Capture capture;
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(bike.lean.set(bad)) << bad;
    EXPECT_EQ(bike.lean.value(), 0.5f) << bad;
  }
  EXPECT_TRUE(capture.contains("it holds a number that is not finite"));
  // The finite 0.5 still has to travel. The extra 0.2 s afterwards gives a wrongly sent value time
  // to arrive before the host is checked again.
  ASSERT_TRUE(runUntil(all, [&] { return host.bikeOf(1)->lean.value() == 0.5f && c2.bikeOf(1)->lean.value() == 0.5f; }));
  runFor(all, 0.2);
  EXPECT_EQ(host.bikeOf(1)->lean.value(), 0.5f);
  EXPECT_TRUE(c1.manager->isConnectedClient());
}

TEST_F(HostileClient, ANonFiniteValueOrRequestParameterIsRefusedByTheHost) {
  log::Capture capture;
  // Written past the owner's own check, as a modified client would.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The second 0 selects lean, the first replicated variable of RiderState; the name would be 1.
  sendAsIs(c1, ValuesMessage{c1.bikeOf(1)->objectId(), {{0, 0, floatBytes(nan)}}});
  // The handler in RiderState pushes whatever it reads as long as the reader is ok, with no
  // finiteness check of its own, so the infinity has to be stopped before that push.
  sendAsIs(c2, RequestMessage{c2.bikeOf(2)->objectId(), 0, kSuggestLeanRequest,
                          floatBytes(std::numeric_limits<float>::infinity())});
  ASSERT_TRUE(runUntil(all, [&] { return !c1.manager->isRunning() && !c2.manager->isRunning(); }))
      << "the senders of obvious faults were not closed";
  EXPECT_TRUE(capture.contains("closing the connection of client 1: a bad value"));
  EXPECT_TRUE(capture.contains("closing the connection of client 2: the parameters"));
  // Id 0 is the host's own client, the only one left once both senders are closed.
  EXPECT_EQ(host.manager->connectedClients(), (std::vector<std::uint64_t>{0}));
  for (RiderState* r : host.engine.findAll<RiderState>()) {
    EXPECT_TRUE(std::isfinite(r->lean.value()));
    EXPECT_TRUE(r->suggestedLeans.empty());
  }
}

TEST_F(HostileClient, TheHostLimitsEachClientsRequestRate) {
  // A finite suggestion still gets through: the limit is on the rate, not the kind.
  c2.engine.makeCurrent();
  ByteWriter lean;
  lean.writeFloat(0.25f);
  ASSERT_TRUE(c2.bikeOf(2)->sendServerRequest(kSuggestLeanRequest, lean));
  ASSERT_TRUE(runUntil(all, [&] { return host.bikeOf(2)->suggestedLeans == std::vector<float>{0.25f}; }));

  log::Capture capture;
  // Bikes from the joins are already there; subtracting them leaves just those the flood made.
  const std::size_t bikesBefore = host.count("Bike");
  c1.engine.makeCurrent();
  PlayerProbe* probe = ownProbe(c1);
  ASSERT_NE(probe, nullptr);
  // Taken before the first request goes out, so the measured time cannot be shorter than the
  // period in which the host was serving the flood.
  const auto start = std::chrono::steady_clock::now();
  constexpr int kFlood = 2000;
  for (int i = 0; i < kFlood; ++i) {
    ByteWriter params;
    // Must be c1's own id. The spawn handler returns silently on any other, and such a request
    // would count neither as a bike nor as a drop, leaving the wait below to time out.
    params.writeVarUInt(1);
    ASSERT_TRUE(probe->sendServerRequest(kSpawnPlayerRequest, params));
  }
  const auto dropped = [&] { return host.manager->droppedRequests(); };
  // An accepted request adds one bike and a refused one adds one drop, so the sum reaches
  // bikesBefore + 2000 once the host has dealt with the whole flood.
  ASSERT_TRUE(runUntil(all, [&] { return host.count("Bike") + dropped() >= bikesBefore + kFlood; }))
      << "made " << host.count("Bike") - bikesBefore << ", dropped " << dropped();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t made = host.count("Bike") - bikesBefore;
  // Burst plus refill over the elapsed time, with one to spare. Were the burst 20 and the rate 10
  // a second, 1.5 s would allow 20 + 15 + 1 = 36 bikes.
  const double allowed = host.manager->requestBurst + host.manager->requestsPerSecond * seconds + 1;
  EXPECT_LE(static_cast<double>(made), allowed) << made << " bikes in " << seconds << " s";
  // The lower bound catches a limiter that refuses everything. One less than the burst, as c1
  // already spent a request on its own bike.
  EXPECT_GE(made, static_cast<std::size_t>(host.manager->requestBurst) - 1);
  EXPECT_EQ(made + dropped(), static_cast<std::size_t>(kFlood));
  // One log line for the whole flood, not one for each dropped request.
  EXPECT_EQ(capture.count("dropping server requests from client 1"), 1u);
  // The flood was dropped, not answered with a close; the other client is untouched.
  EXPECT_TRUE(c1.manager->isConnectedClient());
  c2.engine.makeCurrent();
  ASSERT_TRUE(c2.bikeOf(2)->sendServerRequest(kSuggestLeanRequest, lean));
  EXPECT_TRUE(runUntil(all, [&] { return host.bikeOf(2)->suggestedLeans.size() == 2; }));
  std::printf("[ measured ] %d requests in a burst: %zu answered, %llu dropped, in %.2f s\n", kFlood, made,
              static_cast<unsigned long long>(dropped()), seconds);
}

}  // namespace
}  // namespace openride::nettest
