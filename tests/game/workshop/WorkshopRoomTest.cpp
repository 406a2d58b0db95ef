// The workshop in a room over real loopback UDP: paint is seen by the other
// peers only once it is published, and by a peer that joins later; the
// chosen variant of a category too; a rider in the workshop disappears for
// the others, and the local rider in the workshop sees nobody else's bike.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/net/ByteWriter.h"
#include "core/net/NetObject.h"
#include "core/prefs/Preferences.h"
#include "game/workshop/Category.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/ModPiece.h"
#include "tests/game/bike/LoopbackPeers.h"

namespace openride::workshop::test {
namespace {

using bike::test::BikeWorld;
using bike::test::connect;
using bike::test::Peer;

bool near(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

/// Runs every peer a frame at a time until `done`, for at most `seconds` of wall-clock time.
bool runAll(std::initializer_list<Peer*> peers, const std::function<bool()>& done, double seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    for (Peer* p : peers) {
      p->world.engine.makeCurrent();
      p->world.engine.runFrame(BikeWorld::kFrame);
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
void frames(std::initializer_list<Peer*> peers, int count) {
  int n = 0;
  runAll(peers, [&] { return ++n >= count; });
}

/// `late` joins the room `host` already holds with `others` in it.
::testing::AssertionResult join(Peer& host, Peer& late, std::initializer_list<Peer*> others) {
  late.world.engine.makeCurrent();
  late.transport->setConnectionData("127.0.0.1", host.transport->boundPort());
  if (!late.manager->startClient()) return ::testing::AssertionFailure() << "the late client did not start";
  std::vector<Peer*> all(others);
  all.push_back(&late);
  auto connected = [&] { return late.manager->isConnectedClient(); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!connected() && std::chrono::steady_clock::now() < deadline) {
    for (Peer* p : all) {
      p->world.engine.makeCurrent();
      p->world.engine.runFrame(BikeWorld::kFrame);
    }
  }
  if (!connected()) return ::testing::AssertionFailure() << "the late client never connected";
  return ::testing::AssertionSuccess();
}

/// The copy, on `peer`, of the bike whose network id is `objectId`.
SceneObject* bikeOn(Peer& peer, std::uint64_t objectId) {
  for (ControleOficina* c : peer.world.engine.findAll<ControleOficina>(true))
    if (c->objectId() == objectId && c->started()) return &c->object();
  return nullptr;
}

template <class T>
T* named(SceneObject& bike, const std::string& name) {
  for (T* c : bike.componentsInSubtree<T>(true))
    if (c->object().name() == name) return c;
  return nullptr;
}

/// A bike on `host`, owned by client `owner` (the host's own id for its own rider), once `peers` all hold it.
SceneObject* spawnFor(Peer& host, std::uint64_t owner, const Vec3& at, std::initializer_list<Peer*> peers) {
  host.world.engine.makeCurrent();
  SceneObject* made = host.manager->instantiate("moto", at);
  if (!made) return nullptr;
  BikeWorld::dropTouchControls(*made);
  if (!made->component<net::NetObject>()->spawnWithOwnership(owner)) return nullptr;
  const std::uint64_t id = made->component<ControleOficina>()->objectId();
  if (!runAll(peers, [&] {
        for (Peer* p : peers)
          if (!bikeOn(*p, id)) return false;
        return true;
      }))
    return nullptr;
  return made;
}

bool shown(SceneObject& bike) {
  for (Transform* t : bike.transform().children())
    if (t->object().name() == "Seat") return t->object().isActiveOwn();
  return false;
}

class WorkshopRoomTest : public ::testing::Test {
 protected:
  WorkshopRoomTest() { prefs::Preferences::install(nullptr); }
  void SetUp() override {
    ASSERT_TRUE(connect(host, client));
    hostBike = spawnFor(host, host.manager->localClientId(), {0, 0.33f, 0}, {&host, &client});
    ASSERT_NE(hostBike, nullptr);
    id = hostBike->component<ControleOficina>()->objectId();
    copy = bikeOn(client, id);
    // The spawn carries the values the bike had when it was spawned; the paint
    // its owner publishes as its pieces start follows a tick later.
    ModPiece& tank = *named<ModPiece>(*hostBike, "Tank");
    ModPiece& mirrored = *named<ModPiece>(*copy, "Tank");
    ASSERT_TRUE(runAll({&host, &client}, [&] { return tank.primary.value() == mirrored.primary.value(); }));
  }

  Peer host;
  Peer client;
  SceneObject* hostBike = nullptr;
  SceneObject* copy = nullptr;
  std::uint64_t id = 0;
};

TEST_F(WorkshopRoomTest, PaintReachesTheOthersOnlyWhenPublishedAndALateJoinerSeesIt) {
  ModPiece& tank = *named<ModPiece>(*hostBike, "Tank");
  ModPiece& mirrored = *named<ModPiece>(*copy, "Tank");
  const Color authored = mirrored.primaryMaterialColor();
  ASSERT_TRUE(near(authored, tank.primaryMaterialColor()));

  host.world.engine.makeCurrent();
  tank.SetColorPrimary({0.1f, 0.9f, 0.3f, 1});
  frames({&host, &client}, 30);
  EXPECT_TRUE(near(mirrored.primaryMaterialColor(), authored)) << "a preview stays on the painter's peer";

  host.world.engine.makeCurrent();
  tank.ColorsUpdate();
  ASSERT_TRUE(runAll({&host, &client}, [&] { return near(mirrored.primaryMaterialColor(), {0.1f, 0.9f, 0.3f, 1}); }))
      << "the published paint never reached the copy";
  EXPECT_TRUE(near(mirrored.primary.value(), {0.1f, 0.9f, 0.3f, 1}));

  // The variant of a category goes with it.
  host.world.engine.makeCurrent();
  named<Category>(*hostBike, "Escapamento")->active = 1;
  Category& copyExhausts = *named<Category>(*copy, "Escapamento");
  ASSERT_TRUE(runAll({&host, &client}, [&] { return copyExhausts.pieces[1]->object().isActiveOwn(); }));
  EXPECT_FALSE(copyExhausts.pieces[0]->object().isActiveOwn());

  // A peer that joins now starts its copy from what is published, not from the template.
  Peer late;
  ASSERT_TRUE(join(host, late, {&host, &client}));
  ASSERT_TRUE(runAll({&host, &client, &late}, [&] { return bikeOn(late, id) != nullptr; }));
  SceneObject& lateCopy = *bikeOn(late, id);
  EXPECT_TRUE(near(named<ModPiece>(lateCopy, "Tank")->primaryMaterialColor(), {0.1f, 0.9f, 0.3f, 1}));
  Category& lateExhausts = *named<Category>(lateCopy, "Escapamento");
  EXPECT_EQ(lateExhausts.active.value(), 1);
  EXPECT_TRUE(lateExhausts.pieces[1]->object().isActiveOwn());
  EXPECT_FALSE(lateExhausts.pieces[0]->object().isActiveOwn());
}

TEST_F(WorkshopRoomTest, AColourThatArrivesOutOfRangeOrMalformedChangesNothing) {
  ModPiece& mirrored = *named<ModPiece>(*copy, "Tank");
  const Color before = mirrored.primaryMaterialColor();
  const Color published = mirrored.primary.value();
  for (const Color& bad : {Color{2, 0, 0, 1}, Color{0.5f, -0.5f, 0, 1}}) {
    net::ByteWriter out;
    out.writeColor(bad);
    net::ByteReader in(out.bytes());
    EXPECT_FALSE(mirrored.primary.readValue(in, true));
  }
  net::ByteWriter shortRecord;
  shortRecord.writeFloat(0.2f);
  net::ByteReader in(shortRecord.bytes());
  EXPECT_FALSE(mirrored.primary.readValue(in, true));
  EXPECT_EQ(mirrored.primary.value(), published);
  EXPECT_EQ(mirrored.primaryMaterialColor(), before);

  // The owner cannot publish such a colour either: every receiver would refuse it.
  host.world.engine.makeCurrent();
  ModPiece& tank = *named<ModPiece>(*hostBike, "Tank");
  tank.SetColorPrimary({3, 0, 0, 1});
  tank.ColorsUpdate();
  EXPECT_EQ(tank.primary.value(), published);
}

TEST_F(WorkshopRoomTest, ARiderInTheWorkshopIsHiddenFromTheOthersAndTheLocalRiderInsideSeesNoOne) {
  SceneObject* clientBike = spawnFor(host, client.manager->localClientId(), {10, 0.33f, 0}, {&host, &client});
  ASSERT_NE(clientBike, nullptr);
  const std::uint64_t clientBikeId = clientBike->component<ControleOficina>()->objectId();
  ControleOficina& hostRider = *hostBike->component<ControleOficina>();
  ControleOficina& clientRider = *bikeOn(client, clientBikeId)->component<ControleOficina>();
  ASSERT_TRUE(clientRider.isOwner());
  SceneObject& clientBikeOnHost = *clientBike;

  // The host's rider enters: hidden for the client; on the host every other bike goes.
  host.world.engine.makeCurrent();
  hostRider.isOnShop = true;
  ASSERT_TRUE(runAll({&host, &client}, [&] { return !shown(*copy); }));
  EXPECT_FALSE(shown(clientBikeOnHost));

  // A peer joining now hides the rider in the workshop at once.
  {
    Peer late;
    ASSERT_TRUE(join(host, late, {&host, &client}));
    ASSERT_TRUE(runAll({&host, &client, &late}, [&] { return bikeOn(late, id) != nullptr; }));
    EXPECT_FALSE(shown(*bikeOn(late, id)));
  }

  // The client's rider enters too, then the host's leaves: the client's bike stays hidden on the host.
  client.world.engine.makeCurrent();
  clientRider.isOnShop = true;
  ASSERT_TRUE(runAll({&host, &client}, [&] { return clientBikeOnHost.component<ControleOficina>()->isOnShop.value(); }));
  host.world.engine.makeCurrent();
  hostRider.isOnShop = false;
  frames({&host, &client}, 20);
  EXPECT_FALSE(shown(clientBikeOnHost)) << "a rider still in their own workshop stays hidden";
  EXPECT_FALSE(shown(*copy)) << "the client's rider is inside: the client sees no other bike";

  // While hidden, the host's rider picks the other exhaust: nothing of the hidden bike shows.
  host.world.engine.makeCurrent();
  named<Category>(*hostBike, "Escapamento")->active = 1;
  Category& copyExhausts = *named<Category>(*copy, "Escapamento");
  ASSERT_TRUE(runAll({&host, &client}, [&] { return copyExhausts.active.value() == 1; }));
  EXPECT_FALSE(copyExhausts.pieces[1]->object().isActiveOwn());

  // The client's rider leaves: both see each other again, each bike with only its chosen variant.
  client.world.engine.makeCurrent();
  clientRider.isOnShop = false;
  ASSERT_TRUE(runAll({&host, &client}, [&] { return shown(clientBikeOnHost) && shown(*copy); }));
  EXPECT_TRUE(copyExhausts.pieces[1]->object().isActiveOwn());
  EXPECT_FALSE(copyExhausts.pieces[0]->object().isActiveOwn());
  Category& hostSeesClientExhausts = *named<Category>(clientBikeOnHost, "Escapamento");
  EXPECT_TRUE(hostSeesClientExhausts.pieces[0]->object().isActiveOwn());
  EXPECT_FALSE(hostSeesClientExhausts.pieces[1]->object().isActiveOwn());
}

}  // namespace
}  // namespace openride::workshop::test
