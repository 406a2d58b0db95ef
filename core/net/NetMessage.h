#pragma once
// The messages host and clients exchange, decoded. Every message on the wire
// starts with the protocol version and its kind; MessageCodec turns bytes
// into these and back.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::net {

constexpr std::uint8_t kProtocolVersion = 1;

enum class MessageKind : std::uint8_t {
  Welcome = 1,    // host -> client: your client id
  Spawn = 2,      // host -> client: an object, its owner and its current values
  Despawn = 3,    // host -> client
  Values = 4,     // both ways: changed replicated variables of one object
  Request = 5,    // client -> host: a server request
  Ownership = 6,  // host -> client: an object changed owner
};

/// One replicated variable's value, as its type's serialiser wrote it.
struct ValueEntry {
  std::uint32_t component = 0;  // index of the NetComponent on the object
  std::uint32_t variable = 0;   // index of the variable in that component, declaration order
  std::vector<std::uint8_t> bytes;
};

struct NetMessage {
  MessageKind kind = MessageKind::Welcome;
  std::uint64_t clientId = 0;  // Welcome
  std::uint64_t objectId = 0;  // all but Welcome
  // Spawn
  std::string templateName;
  std::uint64_t ownerClientId = 0;  // Spawn, Ownership
  bool playerObject = false;
  bool destroyWithScene = true;
  Vec3 position{};
  Quat rotation{};
  // Spawn, Values
  std::vector<ValueEntry> values;
  // Request
  std::uint32_t component = 0;
  std::uint32_t requestId = 0;
  std::vector<std::uint8_t> parameters;
};

}  // namespace openride::net
