#pragma once
// How each value type a replicated variable can hold is written, read and
// compared. A type is registered by specialising NetValueTraits<T> from one
// serialiser and one equality rule below; Replicated<T> only compiles for a
// registered type. The game's registrations, in order: bool, colour,
// transform state, float, the 32- and 512-byte texts, vector; plus the
// layer's own 32-bit integer and 64-bit client id.
#include <cstdint>
#include <string_view>

#include "core/math/Color.h"
#include "core/math/Vec3.h"
#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"
#include "core/net/FixedString.h"
#include "core/net/NetTransformState.h"

namespace openride::net {

template <class T> struct NetValueTraits;  // unregistered types have none

// ---- Serialisers ----------------------------------------------------------

/// The value's memory image, little-endian field by field (bool 1 byte,
/// float 4, vector 12 as x y z, colour 16 as r g b a).
template <class T> struct MemoryImageSerializer;
template <> struct MemoryImageSerializer<bool> {
  static void write(ByteWriter& out, bool v) { out.writeBool(v); }
  static bool read(ByteReader& in, bool& v) { v = in.readBool(); return in.ok(); }
};
template <> struct MemoryImageSerializer<float> {
  static void write(ByteWriter& out, float v) { out.writeFloat(v); }
  static bool read(ByteReader& in, float& v) { v = in.readFloat(); return in.ok(); }
};
template <> struct MemoryImageSerializer<Vec3> {
  static void write(ByteWriter& out, const Vec3& v) { out.writeVec3(v); }
  static bool read(ByteReader& in, Vec3& v) { v = in.readVec3(); return in.ok(); }
};
/// A replicated colour is paint: each component lies in 0..1, and one outside
/// it (or not finite) is refused rather than drawn.
template <> struct MemoryImageSerializer<Color> {
  static void write(ByteWriter& out, const Color& c) { out.writeColor(c); }
  static bool read(ByteReader& in, Color& c) {
    const Color read = in.readColor();
    if (in.ok() && !isUnitColor(read)) in.fail();
    if (in.ok()) c = read;
    return in.ok();
  }
  static bool isUnitColor(const Color& c) {
    for (float v : {c.r, c.g, c.b, c.a})
      if (!(v >= 0.0f && v <= 1.0f)) return false;
    return true;
  }
};

/// Fixed-capacity text: the byte length, then the bytes. A length over the
/// capacity or bytes that are not UTF-8 are refused.
template <class T> struct FixedTextSerializer {
  static void write(ByteWriter& out, const T& v) { out.writeString(v.str()); }
  static bool read(ByteReader& in, T& v) {
    const std::string text = in.readString(T::kCapacity);
    if (in.ok() && !isValidUtf8(text)) in.fail();
    if (in.ok()) v = T(text);
    return in.ok();
  }
};

/// Calls the type's own serialize / deserialize.
template <class T> struct OwnSerializer {
  static void write(ByteWriter& out, const T& v) { v.serialize(out); }
  static bool read(ByteReader& in, T& v) { return v.deserialize(in); }
};

/// The layer's own integers: variable-length, so small values are short.
struct Int32Serializer {
  static void write(ByteWriter& out, std::int32_t v) { out.writeVarInt(v); }
  static bool read(ByteReader& in, std::int32_t& v) { v = in.readVarI32(); return in.ok(); }
};
struct UInt64Serializer {
  static void write(ByteWriter& out, std::uint64_t v) { out.writeVarUInt(v); }
  static bool read(ByteReader& in, std::uint64_t& v) { v = in.readVarUInt(); return in.ok(); }
};

// ---- Equality rules -------------------------------------------------------

template <class T> struct ValueEquality {
  static bool equal(const T& a, const T& b) { return a == b; }
};
template <> struct ValueEquality<Color> {
  static bool equal(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  }
};
/// The type's own comparison (tolerances and the like).
template <class T> struct CustomComparison {
  static bool equal(const T& a, const T& b) { return a.sameAs(b); }
};

// ---- Registrations --------------------------------------------------------

template <> struct NetValueTraits<bool> : MemoryImageSerializer<bool>, ValueEquality<bool> {};
template <> struct NetValueTraits<Color> : MemoryImageSerializer<Color>, ValueEquality<Color> {};
template <> struct NetValueTraits<NetTransformState>
    : OwnSerializer<NetTransformState>, CustomComparison<NetTransformState> {};
template <> struct NetValueTraits<float> : MemoryImageSerializer<float>, ValueEquality<float> {};
template <> struct NetValueTraits<FixedString32>
    : FixedTextSerializer<FixedString32>, ValueEquality<FixedString32> {};
template <> struct NetValueTraits<FixedString512>
    : FixedTextSerializer<FixedString512>, ValueEquality<FixedString512> {};
template <> struct NetValueTraits<Vec3> : MemoryImageSerializer<Vec3>, ValueEquality<Vec3> {};
template <> struct NetValueTraits<std::int32_t> : Int32Serializer, ValueEquality<std::int32_t> {};
template <> struct NetValueTraits<std::uint64_t> : UInt64Serializer, ValueEquality<std::uint64_t> {};

}  // namespace openride::net
