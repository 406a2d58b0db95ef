// The delivery bag in a real room over loopback UDP: a client that joins
// after the rider took a package sees the bag at once, and sees it go when
// the package is delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "game/world/ControleEntregador.h"
#include "platform/enet/EnetTransport.h"
#include "tests/support/TempFolder.h"

namespace openride::world {
namespace {

// A courier: just the networked delivery state and its bag, as the bike carries them.
constexpr const char* kCourier = R"({"objects": [{"name": "Courier", "components": [
    {"type": "NetObject", "fields": {"templateName": "courier"}},
    {"type": "ControleEntregador", "fields": {"bag": "Courier/Bag"}}],
  "children": [{"name": "Bag", "active": false}]}]})";

// One side of the room: an engine of its own, with the transport and the net manager on a single
// tagged object. Both peers live in one process, so the test makes a peer's engine current before
// it steps or changes that peer.
struct Peer {
  Engine engine;
  net::NetManager* manager = nullptr;
  enet::EnetTransport* transport = nullptr;
  Peer() {
    engine.makeCurrent();
    SceneObject& mp = engine.createObject("Multiplayer");
    mp.setTag("MultiplayerObj");
    transport = &mp.addComponent<enet::EnetTransport>();
    manager = &mp.addComponent<net::NetManager>();
  }
  ControleEntregador* courier() { return engine.findFirst<ControleEntregador>(); }
  // False also covers a courier that has not arrived and a bag reference that does not resolve. A
  // false answer therefore shows that the bag was hidden only if it was seen shown before.
  bool bagShown() {
    ControleEntregador* c = courier();
    return c && c->bag.get() && c->bag->isActiveOwn();
  }
};

// Steps both engines in turn and asks done after each pair of frames, giving up with false after
// 20 seconds of real time. The short sleep leaves loopback traffic time to arrive. On return b's
// engine is the current one, so a caller that goes on with a must make it current again.
bool runUntil(Peer& a, Peer& b, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    a.engine.makeCurrent();
    a.engine.runFrame(1.0f / 60);
    b.engine.makeCurrent();
    b.engine.runFrame(1.0f / 60);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(DeliveryRoom, AClientJoiningLateSeesTheBagOfARiderCarryingAPackage) {
  registerGameComponents();
  registerComponent<enet::EnetTransport>();
  prefs::Preferences::install(nullptr);
  test::TempFolder content;
  std::filesystem::create_directories(content.root() / "templates");
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // instantiate needs the template.
  std::ofstream(content / "templates/courier.json") << kCourier;
  Content::setRoot(content.path());

  Peer host;
  host.engine.makeCurrent();
  // Port 0 leaves the choice of a free port to the system; the client asks boundPort for the one
  // it got.
  host.transport->setConnectionData("127.0.0.1", 0);
  ASSERT_TRUE(host.manager->startHost());
  SceneObject* made = host.manager->instantiate("courier");
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->component<net::NetObject>()->spawn());
  host.engine.runFrame(1.0f / 60);
  ControleEntregador& rider = *host.courier();
  ASSERT_TRUE(rider.isOwner());
  EXPECT_EQ(ControleEntregador::Instance.get(), &rider);
  // Set before the client exists, so the client can learn of the package only from the state it
  // gets on joining, not from seeing the change happen.
  rider.isOnDelivery = true;
  host.engine.runFrame(1.0f / 60);
  EXPECT_TRUE(host.bagShown()) << "the owner's own peer shows it too";

  Peer client;
  client.engine.makeCurrent();
  client.transport->setConnectionData("127.0.0.1", host.transport->boundPort());
  ASSERT_TRUE(client.manager->startClient());
  ASSERT_TRUE(runUntil(host, client, [&] { return client.courier() && client.courier()->started(); }));
  EXPECT_FALSE(client.courier()->isOwner());
  EXPECT_TRUE(client.courier()->isOnDelivery.value());
  EXPECT_TRUE(client.bagShown()) << "joined after the package was taken";

  host.engine.makeCurrent();
  // runUntil left the client's engine current, hence the switch to the host before its rider is
  // changed.
  rider.isOnDelivery = false;
  EXPECT_TRUE(runUntil(host, client, [&] { return !client.bagShown(); })) << "delivered: the bag goes on every peer";
  EXPECT_FALSE(host.bagShown());
  host.engine.makeCurrent();
}

}  // namespace
}  // namespace openride::world
