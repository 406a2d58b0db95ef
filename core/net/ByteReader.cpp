/*
 * Decodes values from a borrowed byte buffer, moving at_ forward as it goes. Fixed-size and raw
 * reads pass through need(), and the composite reads are built from the simpler ones. Failure is
 * kept in ok_ and never cleared, so later reads give zeros or empty results. The field order must
 * match ByteWriter's, since the bytes carry no type marks.
 */
#include "core/net/ByteReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace openride::net {

bool ByteReader::need(std::size_t n) {
  // at_ never exceeds size_, so the subtraction cannot wrap, whereas at_ + n could for a huge n. A
  // failed check leaves at_ where it was.
  if (!ok_ || size_ - at_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t ByteReader::readU8() {
  if (!need(1)) return 0;
  return data_[at_++];
}

bool ByteReader::readBool() {
  const std::uint8_t v = readU8();
  if (v > 1) ok_ = false;  // a bool is its one-byte memory image: 0 or 1
  return ok_ && v == 1;
}

std::uint32_t ByteReader::readU32() {
  if (!need(4)) return 0;
  std::uint32_t v = 0;
  // Shifting the bytes into place, lowest first, makes the result independent of the machine's
  // byte order.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(data_[at_++]) << (8 * i);
  return v;
}

std::uint64_t ByteReader::readU64() {
  if (!need(8)) return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t(data_[at_++]) << (8 * i);
  return v;
}

float ByteReader::readFloat() {
  const std::uint32_t bits = readU32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  if (std::isfinite(v)) return v;
  if (ok_) failure_ = "a number that is not finite";
  ok_ = false;
  return 0;
}

std::uint64_t ByteReader::readVarUInt() {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (!need(1)) return 0;
    const std::uint8_t b = data_[at_++];
    // The tenth byte has room for bit 63 alone, so it may be just 0 or 1; this also refuses a
    // continuation bit there.
    if (shift == 63 && b > 1) break;  // bits past 64
    // Each byte adds seven bits: AC 02 gives 44 + (2 << 7) = 300.
    v |= std::uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
  ok_ = false;
  return 0;
}

std::int64_t ByteReader::readVarInt() {
  const std::uint64_t u = readVarUInt();
  // Undoes the zig-zag: the low bit is the sign and becomes a mask of all zeros or all ones. 1
  // gives -1, 2 gives 1 and 3 gives -2.
  return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

std::uint32_t ByteReader::readVarU32() {
  const std::uint64_t v = readVarUInt();
  if (v > std::numeric_limits<std::uint32_t>::max()) {
    ok_ = false;
    return 0;
  }
  return static_cast<std::uint32_t>(v);
}

std::int32_t ByteReader::readVarI32() {
  const std::int64_t v = readVarInt();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    ok_ = false;
    return 0;
  }
  return static_cast<std::int32_t>(v);
}

Vec3 ByteReader::readVec3() {
  Vec3 v;
  v.x = readFloat();
  v.y = readFloat();
  v.z = readFloat();
  return v;
}

Quat ByteReader::readQuat() {
  Quat q;
  q.x = readFloat();
  q.y = readFloat();
  q.z = readFloat();
  q.w = readFloat();
  return q;
}

Color ByteReader::readColor() {
  Color c;
  c.r = readFloat();
  c.g = readFloat();
  c.b = readFloat();
  c.a = readFloat();
  return c;
}

bool ByteReader::readBytes(std::uint8_t* out, std::size_t size) {
  if (!need(size)) return false;
  if (size) std::memcpy(out, data_ + at_, size);
  at_ += size;
  return true;
}

std::vector<std::uint8_t> ByteReader::readSizedBytes(std::size_t maxSize) {
  const std::uint64_t n = readVarUInt();
  // The length is checked against the bytes left before anything is allocated, so a false length
  // cannot ask for a huge buffer.
  if (!ok_ || n > maxSize || n > size_ - at_) {
    ok_ = false;
    return {};
  }
  std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + n);
  at_ += n;
  return out;
}

std::string ByteReader::readString(std::size_t maxSize) {
  const auto bytes = readSizedBytes(maxSize);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace openride::net
