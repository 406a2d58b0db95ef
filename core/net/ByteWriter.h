#pragma once
// Packs values for the wire: fixed-size numbers little-endian, integers that
// are usually small (ids, counts, request parameters) as variable-length
// integers, so a client id or a bike index costs one byte.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/math/Color.h"
#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::net {

class ByteWriter {
 public:
  void writeU8(std::uint8_t v) { bytes_.push_back(v); }
  void writeBool(bool v) { writeU8(v ? 1 : 0); }
  void writeU32(std::uint32_t v);
  void writeU64(std::uint64_t v);
  void writeFloat(float v);
  /// Unsigned LEB128: 7 bits a byte, low bits first.
  void writeVarUInt(std::uint64_t v);
  /// Zig-zag then LEB128, so -1 is one byte too.
  void writeVarInt(std::int64_t v);
  void writeVec3(const Vec3& v);
  void writeQuat(const Quat& q);
  void writeColor(const Color& c);
  void writeBytes(const std::uint8_t* data, std::size_t size);
  /// Length (variable-length) then the bytes.
  void writeSizedBytes(const std::uint8_t* data, std::size_t size);
  void writeString(std::string_view text);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.clear(); }
  /// Room for `bytes` in all, so writing that much allocates once.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace openride::net
