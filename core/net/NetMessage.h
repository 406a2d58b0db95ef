#pragma once
// The messages host and clients exchange, decoded: one small struct per kind
// with only that kind's fields, and NetMessage, which is any one of them.
// Every message on the wire starts with the protocol version and its kind;
// MessageCodec turns bytes into these and back.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::net {

/// 2: a tick's changed values travel as one ValueBatch per receiver and channel.
constexpr std::uint8_t kProtocolVersion = 2;

/// The kind byte on the wire.
enum class MessageKind : std::uint8_t {
  Welcome = 1,
  Spawn = 2,
  Despawn = 3,
  Values = 4,
  Request = 5,
  Ownership = 6,
  ValueBatch = 7,
};

/// One replicated variable's value, as its type's serialiser wrote it.
struct ValueEntry {
  std::uint32_t component = 0;  // index of the NetComponent on the object
  std::uint32_t variable = 0;   // index of the variable in that component, declaration order
  std::vector<std::uint8_t> bytes;
  bool operator==(const ValueEntry&) const = default;
};

/// Host -> client, once, first: the id the host gave this client.
struct WelcomeMessage {
  static constexpr MessageKind kKind = MessageKind::Welcome;
  std::uint64_t clientId = 0;
  bool operator==(const WelcomeMessage&) const = default;
};

/// Host -> client: an object to build from a template, its owner and its current values.
struct SpawnMessage {
  static constexpr MessageKind kKind = MessageKind::Spawn;
  std::uint64_t objectId = 0;
  std::string templateName;
  std::uint64_t ownerClientId = 0;
  bool playerObject = false;
  bool destroyWithScene = true;
  Vec3 position{};
  Quat rotation{};
  std::vector<ValueEntry> values;
  bool operator==(const SpawnMessage&) const = default;
};

/// Host -> client: the object is gone.
struct DespawnMessage {
  static constexpr MessageKind kKind = MessageKind::Despawn;
  std::uint64_t objectId = 0;
  bool operator==(const DespawnMessage&) const = default;
};

/// Both ways: changed replicated variables of one object.
struct ValuesMessage {
  static constexpr MessageKind kKind = MessageKind::Values;
  std::uint64_t objectId = 0;
  std::vector<ValueEntry> values;
  bool operator==(const ValuesMessage&) const = default;
};

/// Client -> host: a server request on one numbered component of an object.
struct RequestMessage {
  static constexpr MessageKind kKind = MessageKind::Request;
  std::uint64_t objectId = 0;
  std::uint32_t component = 0;
  std::uint32_t requestId = 0;
  std::vector<std::uint8_t> parameters;
  bool operator==(const RequestMessage&) const = default;
};

/// Host -> client: the object changed owner.
struct OwnershipMessage {
  static constexpr MessageKind kKind = MessageKind::Ownership;
  std::uint64_t objectId = 0;
  std::uint64_t ownerClientId = 0;
  bool operator==(const OwnershipMessage&) const = default;
};

/// Both ways: a network tick's changed variables of many objects, in one
/// message, so a receiver gets one per channel and tick however many objects changed.
struct ValueBatchMessage {
  static constexpr MessageKind kKind = MessageKind::ValueBatch;
  std::vector<ValuesMessage> objects;
  bool operator==(const ValueBatchMessage&) const = default;
};

using NetMessage = std::variant<WelcomeMessage, SpawnMessage, DespawnMessage, ValuesMessage, RequestMessage,
                                OwnershipMessage, ValueBatchMessage>;

inline MessageKind kindOf(const NetMessage& message) {
  return std::visit([](const auto& m) { return m.kKind; }, message);
}

/// The kind's name, for log lines.
const char* kindName(MessageKind kind);

}  // namespace openride::net
