#pragma once
// The one place where wire bytes become messages. Decoding checks the
// version, the kind, every length against the limits below and that nothing
// trails the message; anything else is refused with a reason for the log
// (error kind "net"), and the caller closes that connection.
//
//   byte 0 protocol version, byte 1 kind, then by kind (varints are LEB128):
//   1 Welcome    client id
//   2 Spawn      object id, template name, owner, flags (1 player object,
//                2 destroyed with the scene), position, rotation, values
//   3 Despawn    object id
//   4 Values     object id, values
//   5 Request    object id, component, request id u32, sized parameters
//   6 Ownership  object id, owner
//   7 ValueBatch count, then per object: object id, values (a Values body)
//   values: count, then per entry component, variable, sized bytes
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/NetMessage.h"
#include "core/time/Result.h"

namespace openride::net {

struct MessageLimits {
  /// Largest message accepted (bytes); a late join of a busy room fits easily.
  static constexpr std::size_t kMaxMessageBytes = 256 * 1024;
  /// Longest template name (bytes).
  static constexpr std::size_t kMaxTemplateName = 128;
  /// Most value entries in one message, and most objects in one batch.
  static constexpr std::size_t kMaxValueEntries = 4096;
  /// Largest single value (bytes): the 512-byte chat text plus its length.
  static constexpr std::size_t kMaxValueBytes = 1024;
  /// Largest packed parameters of one server request (bytes).
  static constexpr std::size_t kMaxRequestParameters = 4096;
};

class MessageCodec {
 public:
  static std::vector<std::uint8_t> encode(const NetMessage& message);
  static Result<NetMessage> decode(const std::uint8_t* data, std::size_t size);
  static Result<NetMessage> decode(const std::vector<std::uint8_t>& bytes) { return decode(bytes.data(), bytes.size()); }
};

}  // namespace openride::net
