/*
 * Converts a colour to and from three floats, storing nothing until the whole record has been
 * checked.
 */
#include "game/workshop/ColorIndex.h"

namespace openride::workshop {

namespace {
bool inUnitRange(float v) { return v >= 0.0f && v <= 1.0f; }  // false for NaN too
}  // namespace

void ColorIndex::serialize(net::ByteWriter& out) const {
  out.writeFloat(r);
  out.writeFloat(g);
  out.writeFloat(b);
}

bool ColorIndex::deserialize(net::ByteReader& in) {
  const float nr = in.readFloat();
  const float ng = in.readFloat();
  const float nb = in.readFloat();
  // Failing the reader makes an out-of-range component look the same to the caller as a short
  // record.
  if (in.ok() && !(inUnitRange(nr) && inUnitRange(ng) && inUnitRange(nb))) in.fail();
  if (!in.ok()) return false;
  r = nr;
  g = ng;
  b = nb;
  return true;
}

bool decodeColorIndex(std::span<const std::uint8_t> bytes, ColorIndex& into) {
  if (bytes.size() != kColorIndexWireSize) return false;
  net::ByteReader in(bytes.data(), bytes.size());
  // Starts from the target's value so that the index, which is not sent, survives the final
  // assignment.
  ColorIndex read = into;
  if (!read.deserialize(in) || !in.atEnd()) return false;
  into = read;
  return true;
}

}  // namespace openride::workshop
