// libFuzzer target for the message decoder and the value readers behind it:
// no input may crash them, read out of bounds or allocate without limit, and
// whatever decodes must encode back to a message that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/net/MessageCodec.h"
#include "core/net/NetValueTypes.h"

using namespace openride::net;

namespace {

template <class T> void tryValue(const std::vector<std::uint8_t>& bytes) {
  ByteReader in(bytes);
  T value{};
  if (NetValueTraits<T>::read(in, value)) {
    ByteWriter out;
    NetValueTraits<T>::write(out, value);
  }
}

bool sameMessage(const NetMessage& a, const NetMessage& b) {
  if (a.kind != b.kind || a.clientId != b.clientId || a.objectId != b.objectId || a.templateName != b.templateName ||
      a.ownerClientId != b.ownerClientId || a.playerObject != b.playerObject ||
      a.destroyWithScene != b.destroyWithScene || a.component != b.component || a.requestId != b.requestId ||
      a.parameters != b.parameters || a.values.size() != b.values.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    if (a.values[i].component != b.values[i].component || a.values[i].variable != b.values[i].variable ||
        a.values[i].bytes != b.values[i].bytes) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DecodeResult decoded = MessageCodec::decode(data, size);
  if (!decoded.ok) return 0;
  const auto again = MessageCodec::decode(MessageCodec::encode(decoded.message));
  if (!again.ok || !sameMessage(decoded.message, again.message)) std::abort();
  for (const ValueEntry& e : decoded.message.values) {
    tryValue<bool>(e.bytes);
    tryValue<float>(e.bytes);
    tryValue<std::int32_t>(e.bytes);
    tryValue<std::uint64_t>(e.bytes);
    tryValue<openride::Vec3>(e.bytes);
    tryValue<openride::Color>(e.bytes);
    tryValue<FixedString32>(e.bytes);
    tryValue<FixedString512>(e.bytes);
    tryValue<NetTransformState>(e.bytes);
  }
  return 0;
}
