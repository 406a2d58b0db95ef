// What the rider on a bike wears, on the real bike templates: the helmet,
// backpack and trousers chosen in the menu (read from the real preferences in
// a temporary folder) show on the owner's bike, and a client in a room over
// loopback UDP sees the owner's choice on its copy, not its own.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "core/log/Log.h"
#include "core/net/NetObject.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Transform.h"
#include "game/economy/CarrMochila.h"
#include "game/economy/MeusCapacetes.h"
#include "game/economy/TrousersWearer.h"
#include "platform/sqlite/SqlitePreferenceStore.h"
#include "tests/game/bike/LoopbackPeers.h"
#include "tests/support/TempFolder.h"

namespace openride::economy {
namespace {

using prefs::Preferences;
using bike::test::BikeWorld;
using bike::test::Peer;

/// Which variants of `kind` ("Helmet", "Backpack", "Trousers") show on the bike's rider,
/// as a text of 0s and 1s per variant; trousers once per leg bone ("001001001001").
std::string worn(SceneObject& bike, const std::string& kind) {
  std::string shown;
  const std::string prefix = kind + "0";
  std::function<void(Transform&)> walk = [&](Transform& t) {
    for (int i = 0; i < t.childCount(); ++i) {
      Transform& c = *t.child(i);
      const std::string& n = c.object().name();
      if (n.size() == prefix.size() && n.compare(0, kind.size(), kind) == 0 && std::isdigit(n.back()))
        shown += c.object().isActiveOwn() ? '1' : '0';
      walk(c);
    }
  };
  walk(bike.transform());
  return shown;
}

class RiderOutfitTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = Preferences::install(SqlitePreferenceStore::open(folder.path())); }
  void TearDown() override { Preferences::install(std::move(previous)); }

  static void choose(int helmet, int backpack, int trousers) {
    Preferences::setInt("IdCapacetes", helmet);
    Preferences::setInt("IdMochilas", backpack);
    Preferences::setInt("Idcalsa", trousers);
  }

  openride::test::TempFolder folder{"rider-outfit"};
  std::unique_ptr<prefs::PreferenceStore> previous;
};

TEST_F(RiderOutfitTest, EveryBikesRiderWearsTheStoredChoiceAndADamagedOneWearsTheFirst) {
  struct Case {
    const char* what;
    std::function<void()> store;
    const char* helmet;
    const char* backpack;
    const char* trousers;
  };
  const Case cases[] = {
      {"nothing stored", [] {}, "100", "100", "100100100100"},
      {"helmet 2, backpack 1, trousers 2", [] { choose(2, 1, 2); }, "001", "010", "001001001001"},
      {"items the lists lack", [] { choose(3, -1, 9); }, "100", "100", "100100100100"},
      {"a damaged helmet", [] { Preferences::setString("IdCapacetes", "2"); }, "100", "100", "100100100100"},
  };
  for (const char* templateName : {"moto", "street", "bicycle"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(templateName) + ": " + c.what);
      Preferences::deleteAll();
      c.store();
      BikeWorld world;
      world.ground();
      SceneObject& bike = world.spawn(templateName).object();
      world.frame();
      EXPECT_EQ(worn(bike, "Helmet"), c.helmet);
      EXPECT_EQ(worn(bike, "Backpack"), c.backpack);
      EXPECT_EQ(worn(bike, "Trousers"), c.trousers);
    }
  }
}

TEST_F(RiderOutfitTest, TheDeliveryBackpackFollowsItsSwitch) {
  BikeWorld world;
  world.ground();
  SceneObject& bike = world.spawn("moto").object();
  auto* wearer = bike.componentInSubtree<CarrMochila>();
  ASSERT_NE(wearer, nullptr);
  SceneObject* box = wearer->mocshilaentrega.get();
  ASSERT_NE(box, nullptr);
  world.frame();
  EXPECT_FALSE(box->isActiveOwn());
  wearer->ATIVAMOCRILA();
  world.frame();
  EXPECT_TRUE(box->isActiveOwn());
  wearer->DESATIVAMOCRILA();
  world.frame();
  EXPECT_FALSE(box->isActiveOwn());
}

TEST_F(RiderOutfitTest, AClientSeesTheOwnersOutfitOnItsCopyNotItsOwnChoice) {
  Peer host;
  Peer client;
  ASSERT_TRUE(connect(host, client));
  // The host's rider chose helmet 2, backpack 1, trousers 2 ...
  choose(2, 1, 2);
  host.world.engine.makeCurrent();
  SceneObject* ridden = host.manager->instantiate("moto", {0, 0.33f, 0});
  ASSERT_NE(ridden, nullptr);
  BikeWorld::dropTouchControls(*ridden);
  host.world.frame();
  ASSERT_TRUE(ridden->componentInSubtree<MeusCapacetes>()->started());
  ASSERT_TRUE(ridden->component<net::NetObject>()->spawn());
  // ... and the client's own player chose the first of each (the two share one store here).
  choose(0, 0, 0);
  SceneObject* copy = nullptr;
  ASSERT_TRUE(bike::test::runUntil(host, client, [&] {
    auto* helmets = client.find<MeusCapacetes>();
    if (!helmets || !helmets->started()) return false;
    copy = &helmets->object().transform().root().object();
    return worn(*copy, "Helmet") == "001";
  }));
  EXPECT_FALSE(copy->componentInSubtree<MeusCapacetes>()->isOwner());
  EXPECT_EQ(worn(*copy, "Backpack"), "010");
  EXPECT_EQ(worn(*copy, "Trousers"), "001001001001");
  // A change the owner makes while riding reaches the copy too.
  host.world.engine.makeCurrent();
  ridden->componentInSubtree<MeusCapacetes>()->selectedCapacetesIndex.set(1);
  EXPECT_TRUE(bike::test::runUntil(host, client, [&] { return worn(*copy, "Helmet") == "010"; }));
}

}  // namespace
}  // namespace openride::economy
