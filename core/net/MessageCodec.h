#pragma once
// The one place where wire bytes become messages. Decoding checks the
// version, the kind, every length against the limits below and that nothing
// trails the message; anything else is refused with a reason for the log, and
// the caller closes that connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/NetMessage.h"

namespace openride::net {

struct MessageLimits {
  /// Largest message accepted (bytes); a late join of a busy room fits easily.
  static constexpr std::size_t kMaxMessageBytes = 256 * 1024;
  /// Longest template name (bytes).
  static constexpr std::size_t kMaxTemplateName = 128;
  /// Most value entries in one message.
  static constexpr std::size_t kMaxValueEntries = 4096;
  /// Largest single value (bytes): the 512-byte chat text plus its length.
  static constexpr std::size_t kMaxValueBytes = 1024;
  /// Largest packed parameters of one server request (bytes).
  static constexpr std::size_t kMaxRequestParameters = 4096;
};

struct DecodeResult {
  bool ok = false;
  NetMessage message;
  std::string error;  // why it was refused, when !ok
};

class MessageCodec {
 public:
  static std::vector<std::uint8_t> encode(const NetMessage& message);
  static DecodeResult decode(const std::uint8_t* data, std::size_t size);
  static DecodeResult decode(const std::vector<std::uint8_t>& bytes) { return decode(bytes.data(), bytes.size()); }
};

}  // namespace openride::net
