#pragma once
// Reads what ByteWriter packed, from bytes a peer sent. Every read is bounds
// checked: reading past the end, or a variable-length integer longer than ten
// bytes, marks the reader failed and yields zeros from then on, so a decoder
// reads a whole record and tests ok() once.
//
// A float that is not finite fails the read too. No number we send may be
// NaN or infinite (a pose, a lean, a request's parameter): one would poison
// the physics of every peer it reached, and refusing it here, where every
// number from the wire passes, decides that once for values, messages and
// request parameters alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/Color.h"
#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::net {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

  std::uint8_t readU8();
  bool readBool();
  std::uint32_t readU32();
  std::uint64_t readU64();
  /// Fails on NaN and the infinities.
  float readFloat();
  std::uint64_t readVarUInt();
  std::int64_t readVarInt();
  /// A variable-length integer that must fit 32 bits (fails otherwise).
  std::uint32_t readVarU32();
  std::int32_t readVarI32();
  Vec3 readVec3();
  Quat readQuat();
  Color readColor();
  /// Copies `size` bytes; fails when fewer remain.
  bool readBytes(std::uint8_t* out, std::size_t size);
  /// A length then that many bytes; fails when the length exceeds `maxSize` or the data.
  std::vector<std::uint8_t> readSizedBytes(std::size_t maxSize);
  std::string readString(std::size_t maxSize);

  bool ok() const { return ok_; }
  /// Marks the record bad for a reason the reader cannot see (a value out of range).
  void fail() { ok_ = false; }
  /// Why the reader failed, when it knows more than "short": empty otherwise.
  const char* failure() const { return failure_; }
  std::size_t remaining() const { return ok_ ? size_ - at_ : 0; }
  bool atEnd() const { return ok_ && at_ == size_; }
  std::size_t position() const { return at_; }

 private:
  bool need(std::size_t n);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
  const char* failure_ = "";
};

}  // namespace openride::net
