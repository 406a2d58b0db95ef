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

/// The value entries a message carries, every object's of a batch.
std::vector<const ValueEntry*> valuesOf(const NetMessage& m) {
  std::vector<const ValueEntry*> out;
  auto add = [&](const std::vector<ValueEntry>& values) {
    for (const ValueEntry& e : values) out.push_back(&e);
  };
  if (auto* spawn = std::get_if<SpawnMessage>(&m)) add(spawn->values);
  if (auto* values = std::get_if<ValuesMessage>(&m)) add(values->values);
  if (auto* batch = std::get_if<ValueBatchMessage>(&m))
    for (const ValuesMessage& o : batch->objects) add(o.values);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const openride::Result<NetMessage> decoded = MessageCodec::decode(data, size);
  if (!decoded) return 0;
  const auto again = MessageCodec::decode(MessageCodec::encode(decoded.value()));
  if (!again || !(again.value() == decoded.value())) std::abort();
  for (const ValueEntry* e : valuesOf(decoded.value())) {
    tryValue<bool>(e->bytes);
    tryValue<float>(e->bytes);
    tryValue<std::int32_t>(e->bytes);
    tryValue<std::uint64_t>(e->bytes);
    tryValue<openride::Vec3>(e->bytes);
    tryValue<openride::Color>(e->bytes);
    tryValue<FixedString32>(e->bytes);
    tryValue<FixedString512>(e->bytes);
    tryValue<NetTransformState>(e->bytes);
  }
  return 0;
}
