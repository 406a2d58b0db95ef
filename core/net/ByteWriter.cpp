/*
 * Appends values to one growing byte vector in the layout ByteReader expects. Composite values are
 * written field by field through writeFloat(), and strings through writeSizedBytes(). Any change
 * of order or width here needs the same change in ByteReader.
 */
#include "core/net/ByteWriter.h"

#include <cstring>

namespace openride::net {

// A number goes in with one insert, not a push per byte: poses and floats are most of a tick's bytes.
void ByteWriter::writeU32(std::uint32_t v) {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  bytes_.insert(bytes_.end(), b, b + 4);
}

void ByteWriter::writeU64(std::uint64_t v) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  bytes_.insert(bytes_.end(), b, b + 8);
}

void ByteWriter::writeFloat(float v) {
  std::uint32_t bits;
  // Copies the bit pattern, so the value arrives exactly; finiteness is tested by the reader, not
  // here.
  std::memcpy(&bits, &v, sizeof bits);
  writeU32(bits);
}

void ByteWriter::writeVarUInt(std::uint64_t v) {
  // The high bit marks that more bytes follow: 300 becomes AC 02. Zero skips the loop and still
  // takes one byte.
  while (v >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::writeVarInt(std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  // Shifting the unsigned copy avoids shifting a negative number. Flipping all bits for negatives
  // maps -1 to 1, 1 to 2 and -2 to 3.
  writeVarUInt((u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0));
}

void ByteWriter::writeVec3(const Vec3& v) {
  writeFloat(v.x);
  writeFloat(v.y);
  writeFloat(v.z);
}

void ByteWriter::writeQuat(const Quat& q) {
  writeFloat(q.x);
  writeFloat(q.y);
  writeFloat(q.z);
  writeFloat(q.w);
}

void ByteWriter::writeColor(const Color& c) {
  writeFloat(c.r);
  writeFloat(c.g);
  writeFloat(c.b);
  writeFloat(c.a);
}

void ByteWriter::writeBytes(const std::uint8_t* data, std::size_t size) {
  // No length is written, so the reader must already know the size.
  bytes_.insert(bytes_.end(), data, data + size);
}

void ByteWriter::writeSizedBytes(const std::uint8_t* data, std::size_t size) {
  writeVarUInt(size);
  writeBytes(data, size);
}

void ByteWriter::writeString(std::string_view text) {
  writeSizedBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace openride::net
