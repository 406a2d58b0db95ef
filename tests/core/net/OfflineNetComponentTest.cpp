// A networked component in a scene with no session: the single-player game
// runs it as owned by the local player, on the host.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/NetObject.h"
#include "core/net/Replicated.h"
#include "core/scene/Engine.h"

namespace openride::net {
namespace {

// Runs a networked component without a session and checks that it acts as both owner and host.
// Each Replicated member is given the component it belongs to and shows up in variables() in
// declaration order, so reordering the members changes their indices. Writes go through set() or
// assignment and reach change handlers only when the value differs, while server requests run
// their handler on the spot.
class Lights : public NetComponent {
 public:
  OPENRIDE_COMPONENT(Lights)
  Replicated<bool> brake{this, false};
  Replicated<float> blink{this, 0.5f};
  Replicated<FixedString32> label{this, FixedString32("")};
};

TEST(OfflineNetComponent, IsOwnedAndHostedLocally) {
  Engine engine;
  auto& object = engine.createObject("Bike");
  object.addComponent<NetObject>();
  auto& lights = object.addComponent<Lights>();
  EXPECT_TRUE(lights.isOwner());
  EXPECT_TRUE(lights.isHost());
  // Ownership does not depend on being spawned: offline, the object is owned and hosted yet never
  // spawned.
  EXPECT_FALSE(lights.isSpawned());

  // Without a NetObject at all it is still the local player's.
  auto& loose = engine.createObject("Loose").addComponent<Lights>();
  EXPECT_TRUE(loose.isOwner());
  EXPECT_TRUE(loose.isHost());
}

TEST(OfflineNetComponent, ANonFiniteFloatIsRefusedAndNeverCountsAsAChange) {
  Engine engine;
  auto& lights = engine.createObject("Bike").addComponent<Lights>();
  int changes = 0;
  lights.blink.addChangeHandler([&](float, float) { ++changes; });
  // NaN is unequal even to itself, so a plain comparison would report a change on every write of
  // it. The variable keeps 0.5 instead.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(lights.blink.set(bad));
    EXPECT_FALSE(lights.blink.set(bad)) << "a second write of it is refused as well, not taken as a change";
    EXPECT_FLOAT_EQ(lights.blink.value(), 0.5f);
  }
  EXPECT_EQ(changes, 0);
}

TEST(OfflineNetComponent, VariablesNumberInDeclarationOrderAndNotifyOnlyOnChange) {
  Engine engine;
  auto& lights = engine.createObject("Bike").addComponent<Lights>();
  ASSERT_EQ(lights.variables().size(), 3u);
  EXPECT_EQ(lights.variables()[0], &lights.brake);
  EXPECT_EQ(lights.variables()[2], &lights.label);
  EXPECT_EQ(lights.blink.index(), 1u);

  std::vector<std::pair<float, float>> seen;
  const int handler = lights.blink.addChangeHandler([&](float was, float now) { seen.emplace_back(was, now); });
  lights.blink = 0.75f;
  lights.blink = 0.75f;  // equal by value: no change
  EXPECT_EQ(seen, (std::vector<std::pair<float, float>>{{0.5f, 0.75f}}));
  // After removal the next write still takes effect, but the list of seen changes stays at one.
  lights.blink.removeChangeHandler(handler);
  lights.blink = 1.0f;
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(lights.blink.value(), 1.0f);

  lights.label = FixedString32(std::string(40, 'n'));
  EXPECT_EQ(lights.label.value().byteLength(), 29u);
}

TEST(OfflineNetComponent, ServerRequestsAreAnsweredLocally) {
  Engine engine;
  auto& object = engine.createObject("Spawner");
  object.addComponent<NetObject>();
  auto& lights = object.addComponent<Lights>();
  // Starting values that the request can't produce, so the checks below prove that the handler
  // ran.
  std::uint64_t sender = 99;
  std::int32_t bike = -1;
  lights.defineServerRequest(3411413528u, [&](ByteReader& in, const ServerRequestContext& ctx) {
    sender = ctx.senderClientId;
    // The first parameter is unused but must be read to reach the bike index behind it.
    in.readVarUInt();
    bike = in.readVarI32();
  });
  ByteWriter params;
  params.writeVarUInt(0);
  params.writeVarInt(4);
  // The handler has finished by the time this returns, so its results can be checked at once. The
  // sender is client 0.
  EXPECT_TRUE(lights.sendServerRequest(3411413528u, params));
  EXPECT_EQ(sender, 0u);
  EXPECT_EQ(bike, 4);
  EXPECT_FALSE(lights.sendServerRequest(12345u));  // never defined
}

}  // namespace
}  // namespace openride::net
