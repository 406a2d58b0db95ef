#pragma once
// A colour with an index: the workshop's replicable value for a colour that
// belongs to one numbered slot. Two values are the same when their indices
// are; the colour takes no part in it. No variable of the game holds one yet.
//
// Wire form, 12 bytes, no header or length:
//   offset 0  r  float32 little-endian
//   offset 4  g  float32 little-endian
//   offset 8  b  float32 little-endian
// The index is not on the wire: a decoded value keeps the index it had.
// A component that is not finite or lies outside 0..1 is refused, and so is a
// record of any other length; a refused read leaves the value as it was.
#include <cstdint>
#include <span>

#include "core/math/Color.h"
#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"
#include "core/net/NetValueTypes.h"

namespace openride::workshop {

struct ColorIndex {
  float r = 0;
  float g = 0;
  float b = 0;
  std::int32_t index = 0;

  ColorIndex() = default;
  ColorIndex(float r_, float g_, float b_, std::int32_t index_) : r(r_), g(g_), b(b_), index(index_) {}

  /// Equal indices; the colour is not compared.
  bool operator==(const ColorIndex& o) const { return index == o.index; }

  void serialize(net::ByteWriter& out) const;
  /// Reads r, g, b into this value; false (and this value untouched) on a short
  /// record or a component that is not a finite number in 0..1.
  bool deserialize(net::ByteReader& in);
};

/// Bytes of the wire form.
inline constexpr std::size_t kColorIndexWireSize = 12;

/// One whole record: exactly 12 bytes; false and `into` untouched otherwise.
bool decodeColorIndex(std::span<const std::uint8_t> bytes, ColorIndex& into);

}  // namespace openride::workshop

namespace openride::net {
template <>
struct NetValueTraits<workshop::ColorIndex> : OwnSerializer<workshop::ColorIndex>,
                                              ValueEquality<workshop::ColorIndex> {};
}  // namespace openride::net
