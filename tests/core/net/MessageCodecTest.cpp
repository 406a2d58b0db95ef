// The message decoder is the first thing a peer's bytes meet: it must give
// back what was encoded and refuse everything else with a reason.
#include <gtest/gtest.h>

#include "core/net/ByteWriter.h"
#include "core/net/MessageCodec.h"

namespace openride::net {
namespace {

SpawnMessage spawn() {
  SpawnMessage m;
  m.objectId = 42;
  m.templateName = "Bike";
  m.ownerClientId = 3;
  m.playerObject = true;
  m.destroyWithScene = false;
  m.position = {1, 2, 3};
  m.rotation = Quat::euler(0, 90, 0);
  m.values = {{0, 0, {1}}, {1, 4, {5, 'G', 'u', 'e', 's', 't'}}};
  return m;
}

TEST(MessageCodec, EveryKindRoundTripsAsTheSameBytesPeersSend) {
  SpawnMessage level = spawn();
  level.rotation = Quat{0, 0, 0, 1};
  // The bytes of each kind as every released peer writes them: a change here
  // breaks joining across versions unless kProtocolVersion changes too (it
  // went to 2 when a tick's values began to travel in one batch).
  struct Case {
    NetMessage message;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {WelcomeMessage{7}, {2, 1, 7}},
      {level,
       {2, 2, 42, 4, 'B', 'i', 'k', 'e', 3, 1,              // object, template, owner, flags (player object)
        0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 64, 64,           // position 1, 2, 3
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 63,  // rotation x, y, z, w
        2, 0, 0, 1, 1, 1, 4, 6, 5, 'G', 'u', 'e', 's', 't'}},
      {DespawnMessage{9}, {2, 3, 9}},
      {ValuesMessage{300, {{2, 1, {0, 0, 128, 63}}}}, {2, 4, 172, 2, 1, 2, 1, 4, 0, 0, 128, 63}},
      // Two objects' values, each as a Values body; an object with no entries still names itself.
      {ValueBatchMessage{{{300, {{2, 1, {0, 0, 128, 63}}}}, {5, {}}}},
       {2, 7, 2, 172, 2, 1, 2, 1, 4, 0, 0, 128, 63, 5, 0}},
      {RequestMessage{5, 1, 3411413528u, {2, 10, 2}}, {2, 5, 5, 1, 24, 10, 86, 203, 3, 2, 10, 2}},
      {OwnershipMessage{5, 4}, {2, 6, 5, 4}},
  };
  for (const Case& c : cases) {
    const char* kind = kindName(kindOf(c.message));
    EXPECT_EQ(MessageCodec::encode(c.message), c.bytes) << kind;
    const Result<NetMessage> d = MessageCodec::decode(c.bytes);
    ASSERT_TRUE(d.ok()) << kind << ": " << d.error().message;
    EXPECT_TRUE(d.value() == c.message) << kind;
  }
  // A turned pose, whose floats are not round numbers, comes back bit for bit.
  const Result<NetMessage> turned = MessageCodec::decode(MessageCodec::encode(spawn()));
  ASSERT_TRUE(turned.ok()) << turned.error().message;
  EXPECT_TRUE(turned.value() == NetMessage{spawn()});
}

TEST(MessageCodec, RefusesMalformedInputWithAReason) {
  const auto good = MessageCodec::encode(spawn());
  auto withVersion = good;
  withVersion[0] = 1;
  auto unknownKind = good;
  unknownKind[1] = 99;
  auto trailing = good;
  trailing.push_back(0);
  const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 3);
  ByteWriter hugeCount;
  hugeCount.writeU8(kProtocolVersion);
  hugeCount.writeU8(static_cast<std::uint8_t>(MessageKind::Values));
  hugeCount.writeVarUInt(1);
  hugeCount.writeVarUInt(1'000'000'000);
  ByteWriter hugeBatch;
  hugeBatch.writeU8(kProtocolVersion);
  hugeBatch.writeU8(static_cast<std::uint8_t>(MessageKind::ValueBatch));
  hugeBatch.writeVarUInt(100);
  hugeBatch.writeVarUInt(1);
  ByteWriter batchOfBadValues;
  batchOfBadValues.writeU8(kProtocolVersion);
  batchOfBadValues.writeU8(static_cast<std::uint8_t>(MessageKind::ValueBatch));
  batchOfBadValues.writeVarUInt(1);
  batchOfBadValues.writeVarUInt(7);
  batchOfBadValues.writeVarUInt(1'000'000'000);
  ByteWriter longName;
  longName.writeU8(kProtocolVersion);
  longName.writeU8(static_cast<std::uint8_t>(MessageKind::Spawn));
  longName.writeVarUInt(1);
  longName.writeString(std::string(500, 'n'));
  std::vector<std::uint8_t> oversized(MessageLimits::kMaxMessageBytes + 1, 0);
  oversized[0] = kProtocolVersion;
  oversized[1] = static_cast<std::uint8_t>(MessageKind::Welcome);
  SpawnMessage nanSpawn = spawn();
  nanSpawn.position.x = std::numeric_limits<float>::infinity();

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reasonFragment;
  };
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"other protocol version", withVersion, "protocol version 1"},
      {"unknown kind", unknownKind, "unknown message kind 99"},
      {"trailing bytes", trailing, "trail"},
      {"truncated", truncated, "truncated"},
      {"a count that cannot fit", hugeCount.take(), "too many value entries"},
      {"a batch of more objects than it has bytes", hugeBatch.take(), "too many objects in a value batch"},
      {"a batched object's count that cannot fit", batchOfBadValues.take(), "too many value entries"},
      {"a template name over the limit", longName.take(), "truncated or has a bad field"},
      {"over the size limit", oversized, "too long"},
      {"a pose at infinity", MessageCodec::encode(nanSpawn), "not finite"},
  };
  for (const Case& c : cases) {
    const Result<NetMessage> d = MessageCodec::decode(c.bytes);
    ASSERT_FALSE(d.ok()) << c.what;
    EXPECT_EQ(d.error().kind, "net") << c.what;
    EXPECT_NE(d.error().message.find(c.reasonFragment), std::string::npos) << c.what << ": " << d.error().message;
  }
}

}  // namespace
}  // namespace openride::net
