// A tick's changed values as each receiver gets them: one batch per channel
// holding every object's changes it may read, owner-only values for the
// owner alone, relayed values for everyone but their sender.
#include <gtest/gtest.h>

#include <map>

#include "core/net/MessageCodec.h"
#include "core/net/NetComponent.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/Replicated.h"
#include "core/net/ValueBatcher.h"
#include "core/scene/Engine.h"

namespace openride::net {
namespace {

/// Written by anyone, so the host here can change every copy as a session's peers would.
class Rider : public NetComponent {
 public:
  OPENRIDE_COMPONENT(Rider)
  Replicated<float> lean{this, 0.0f, NetPermission::Everyone, NetPermission::Everyone};
  Replicated<float> wallet{this, 0.0f, NetPermission::Owner, NetPermission::Everyone};
  Replicated<float> sway{this, 0.0f, NetPermission::Everyone, NetPermission::Everyone, Channel::Unreliable};
};

/// What a batch holds: object id -> the variable indices of its entries, in order.
using Seen = std::map<std::uint64_t, std::vector<std::uint32_t>>;

Seen decodeBatch(const std::vector<std::uint8_t>& bytes) {
  Seen seen;
  if (bytes.empty()) return seen;
  Result<NetMessage> decoded = MessageCodec::decode(bytes);
  EXPECT_TRUE(decoded.ok()) << decoded.error().message;
  if (!decoded) return seen;
  const auto* batch = std::get_if<ValueBatchMessage>(&decoded.value());
  EXPECT_NE(batch, nullptr);
  if (!batch) return seen;
  for (const ValuesMessage& o : batch->objects)
    for (const ValueEntry& e : o.values) seen[o.objectId].push_back(e.variable);
  return seen;
}

struct Room {
  Engine engine;
  NetManager* manager = nullptr;
  Room() { manager = &engine.createObject("Multiplayer").addComponent<NetManager>(); }
  Rider& bike(std::uint64_t objectId, std::uint64_t owner) {
    SceneObject& o = engine.createObject("Bike");
    NetObject& net = o.addComponent<NetObject>();
    Rider& rider = o.addComponent<Rider>();
    net.assignSpawn(*manager, objectId, owner, true, true);
    net.numberComponents();
    return rider;
  }
};

TEST(ValueBatcher, EachReaderGetsOneBatchPerChannelWithWhatItMayRead) {
  Room room;
  Rider& hosts = room.bike(10, kHostClientId);
  Rider& firsts = room.bike(11, 1);
  Rider& seconds = room.bike(12, 2);
  for (Rider* r : {&hosts, &firsts, &seconds}) {
    r->lean.set(1);
    r->wallet.set(5);
    r->sway.set(0.5f);
  }
  ValueBatcher batcher;
  for (Rider* r : {&hosts, &firsts, &seconds}) batcher.addChanged(*r->netObject());
  for (Rider* r : {&hosts, &firsts, &seconds}) EXPECT_FALSE(r->lean.dirty()) << "a batched change is still marked";

  struct Case {
    std::uint64_t reader;
    Channel channel;
    Seen expected;
  };
  const Case cases[] = {
      // Everyone reads lean (0); the wallet (1) only on the reader's own bike.
      {1, Channel::Reliable, {{10, {0}}, {11, {0, 1}}, {12, {0}}}},
      {2, Channel::Reliable, {{10, {0}}, {11, {0}}, {12, {0, 1}}}},
      {7, Channel::Reliable, {{10, {0}}, {11, {0}}, {12, {0}}}},
      {ValueBatcher::kAnyReader, Channel::Reliable, {{10, {0, 1}}, {11, {0, 1}}, {12, {0, 1}}}},
      // The unreliable channel has its own batch: sway (2) alone.
      {1, Channel::Unreliable, {{10, {2}}, {11, {2}}, {12, {2}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeBatch(batcher.batchFor(c.channel, c.reader)), c.expected) << "reader " << c.reader;
  }

  batcher.clear();
  EXPECT_TRUE(batcher.empty(Channel::Reliable));
  EXPECT_TRUE(batcher.batchFor(Channel::Reliable, 1).empty()) << "a cleared tick still sends";
}

TEST(ValueBatcher, RelayedValuesReachEveryoneButTheirSenderOwnerOnlyOnesTheOwnerAlone) {
  Room room;
  Rider& firsts = room.bike(11, 1);
  ValueBatcher batcher;
  const std::vector<ValueEntry> fromOwner{{0, 0, {0, 0, 128, 63}}, {0, 1, {0, 0, 0, 64}}};
  batcher.addRelayed(*firsts.netObject(), Channel::Reliable, fromOwner, 1);
  EXPECT_TRUE(decodeBatch(batcher.batchFor(Channel::Reliable, 1)).empty()) << "its own values came back to the sender";
  EXPECT_EQ(decodeBatch(batcher.batchFor(Channel::Reliable, 2)), (Seen{{11, {0}}}));

  // Written by the host for the owner's eyes: the owner gets it, the others do not.
  batcher.clear();
  batcher.addRelayed(*firsts.netObject(), Channel::Reliable, fromOwner, kHostClientId);
  EXPECT_EQ(decodeBatch(batcher.batchFor(Channel::Reliable, 1)), (Seen{{11, {0, 1}}}));
  EXPECT_EQ(decodeBatch(batcher.batchFor(Channel::Reliable, 2)), (Seen{{11, {0}}}));
}

}  // namespace
}  // namespace openride::net
