// The message decoder is the first thing a peer's bytes meet: it must give
// back what was encoded and refuse everything else with a reason.
#include <gtest/gtest.h>

#include "core/net/ByteWriter.h"
#include "core/net/MessageCodec.h"

namespace openride::net {
namespace {

NetMessage spawn() {
  NetMessage m;
  m.kind = MessageKind::Spawn;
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

TEST(MessageCodec, EveryKindRoundTrips) {
  NetMessage welcome;
  welcome.kind = MessageKind::Welcome;
  welcome.clientId = 7;
  NetMessage despawn;
  despawn.kind = MessageKind::Despawn;
  despawn.objectId = 9;
  NetMessage values;
  values.kind = MessageKind::Values;
  values.objectId = 300;
  values.values = {{2, 1, {0, 0, 128, 63}}};
  NetMessage request;
  request.kind = MessageKind::Request;
  request.objectId = 5;
  request.component = 1;
  request.requestId = 3411413528u;
  request.parameters = {2, 10, 2};
  NetMessage ownership;
  ownership.kind = MessageKind::Ownership;
  ownership.objectId = 5;
  ownership.ownerClientId = 4;

  for (const NetMessage& m : {welcome, spawn(), despawn, values, request, ownership}) {
    const auto bytes = MessageCodec::encode(m);
    const DecodeResult d = MessageCodec::decode(bytes);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.message.kind, m.kind);
    EXPECT_EQ(d.message.clientId, m.clientId);
    EXPECT_EQ(d.message.objectId, m.objectId);
    EXPECT_EQ(d.message.templateName, m.templateName);
    EXPECT_EQ(d.message.ownerClientId, m.ownerClientId);
    EXPECT_EQ(d.message.playerObject, m.playerObject);
    EXPECT_EQ(d.message.destroyWithScene, m.destroyWithScene);
    EXPECT_EQ(d.message.position, m.position);
    EXPECT_EQ(d.message.component, m.component);
    EXPECT_EQ(d.message.requestId, m.requestId);
    EXPECT_EQ(d.message.parameters, m.parameters);
    ASSERT_EQ(d.message.values.size(), m.values.size());
    for (std::size_t i = 0; i < m.values.size(); ++i) {
      EXPECT_EQ(d.message.values[i].component, m.values[i].component);
      EXPECT_EQ(d.message.values[i].variable, m.values[i].variable);
      EXPECT_EQ(d.message.values[i].bytes, m.values[i].bytes);
    }
  }
}

TEST(MessageCodec, RefusesMalformedInputWithAReason) {
  const auto good = MessageCodec::encode(spawn());
  auto withVersion = good;
  withVersion[0] = 2;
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
  ByteWriter longName;
  longName.writeU8(kProtocolVersion);
  longName.writeU8(static_cast<std::uint8_t>(MessageKind::Spawn));
  longName.writeVarUInt(1);
  longName.writeString(std::string(500, 'n'));
  std::vector<std::uint8_t> oversized(MessageLimits::kMaxMessageBytes + 1, 0);
  oversized[0] = kProtocolVersion;
  oversized[1] = static_cast<std::uint8_t>(MessageKind::Welcome);
  NetMessage nanSpawn = spawn();
  nanSpawn.position.x = std::numeric_limits<float>::infinity();

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reasonFragment;
  };
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"other protocol version", withVersion, "protocol version 2"},
      {"unknown kind", unknownKind, "unknown message kind 99"},
      {"trailing bytes", trailing, "trail"},
      {"truncated", truncated, "truncated"},
      {"a count that cannot fit", hugeCount.take(), "too many value entries"},
      {"a template name over the limit", longName.take(), "truncated or has a bad field"},
      {"over the size limit", oversized, "too long"},
      {"a pose at infinity", MessageCodec::encode(nanSpawn), "not finite"},
  };
  for (const Case& c : cases) {
    const DecodeResult d = MessageCodec::decode(c.bytes);
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_NE(d.error.find(c.reasonFragment), std::string::npos) << c.what << ": " << d.error;
  }
}

}  // namespace
}  // namespace openride::net
